#pragma once

#include "frmSimple.h"
#include "zDataTypesFile.h"

class QPushButton;
class TKORLabeledComboBox;
class TKORXMLGrid;
class TTargetDatabases;

// "Edit data types": the data-type list of one target, read from its ".typ"
// file, edited on a copy of its own and written on "Save" into the user's
// definitions folder (where the program looks first), never into the
// program's. Cancel writes nothing.
class TFormDataTypes : public TFormSimple {
  Q_OBJECT

public:
  // `targetName` is the caption's name of the target.
  TFormDataTypes(const QString& targetID, const QString& targetName, QWidget* parent = nullptr);
  ~TFormDataTypes() override;

  const TSLDatatypes& DataTypes() const { return m_types; }
  TKORXMLGrid* Grid() const { return m_grid; }
  TKORLabeledComboBox* DefaultCombo() const { return m_default; }
  QPushButton* AddButton() const { return m_add; }
  QPushButton* EditButton() const { return m_edit; }
  QPushButton* DeleteButton() const { return m_delete; }
  // The row of the focused definition (its index in the list); -1 when none.
  int FocusedIndex() const;
  void FocusIndex(int index);

  void Reload();
  void AddDataType();
  void EditFocusedDataType();
  // Deletes the focused definition without asking; the one after it, when
  // there is one, takes the focus.
  void DeleteDataType();
  // Makes the chosen type the only default and writes the file. Throws
  // EKORError "No default data type available." without one, and the
  // file's error when it cannot be written.
  void Save();
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FillDefaultCombo();
  void ShowRows(int focus);

  QString m_targetID;
  TSLDatatypes m_types;
  TKORXMLGrid* m_grid;
  TKORLabeledComboBox* m_default;
  QPushButton* m_add;
  QPushButton* m_edit;
  QPushButton* m_delete;
};

// "Manage data types" for a target: refused with a message while the open
// project uses that target, since its model holds the list in use.
void ManageDataTypes(const QString& targetID, const TTargetDatabases* targets, QWidget* owner);
