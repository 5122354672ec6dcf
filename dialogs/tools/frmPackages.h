#pragma once

#include "frmSimple.h"

#include <QStringList>

#include <memory>

class QComboBox;
class TKORPackage;
class TKORPackages;
class TKORXMLGrid;
class TTargetDatabases;

// "Packages": the attribute packages of a target, chosen in the combo box,
// with buttons to add and delete packages and a double-click to edit one.
// Each change is written to the package files at once; "Close" ends it. The
// dialog reads the packages into an object of its own: the model's packages
// are re-read by the caller afterwards, which re-links the attributes of the
// packages renamed here (GetOriginalNames, GetCurrentNames).
class TFormPackages : public TFormSimple {
  Q_OBJECT

public:
  // The packages of the target shown first; an empty id shows the first
  // target of the catalogue.
  explicit TFormPackages(const QString& targetID, QWidget* parent = nullptr);
  ~TFormPackages() override;

  // The names of the given target's packages when the dialog opened, and
  // the same list with each package renamed here under its new name.
  void GetOriginalNames(QStringList& names) const { names = m_originalNames; }
  void GetCurrentNames(QStringList& names) const { names = m_currentNames; }

  QComboBox* TargetBox() const { return m_target; }
  TKORXMLGrid* Grid() const { return m_grid; }
  TKORPackages& Packages() const { return *m_packages; }
  const QString& ShownTargetID() const { return m_shownID; }

  // Reads the packages of the target selected in the combo box.
  void LoadShownTarget();
  // The grid's commands.
  void AddPackage();
  void DeleteFocusedPackage();
  void EditFocusedPackage();

  void done(int result) override;

private:
  void ReloadGrid();
  TKORPackage* FocusedPackage() const;

  std::unique_ptr<TTargetDatabases> m_targets;
  std::unique_ptr<TKORPackages> m_packages;
  QString m_givenID;
  QString m_shownID;
  QStringList m_originalNames;
  QStringList m_currentNames;
  QComboBox* m_target;
  TKORXMLGrid* m_grid;
};
