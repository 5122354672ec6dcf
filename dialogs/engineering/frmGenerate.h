#pragma once

#include "frmSimple.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TFrameGenOptions;
class TIntegersList;
class TKORDBParamsPanel;
class TKORDataDictionary;
class TSelectObjectsPanel;

// "Generate database": the target's connection or file parameters
// ("General"), the generation options ("Options") and the tables to generate
// ("Selection") for the working copy of one model version. A version of the
// data dictionary only is generated as it was archived: it offers "General"
// alone. OK ("Generate") checks and writes the parameters and options into
// the copy's DDSETTINGS; Cancel writes nothing.
class TFormGenerate : public TFormSimple {
  Q_OBJECT

public:
  // The dictionary is the command's working copy (not owned); an empty
  // version number stands for the current model.
  TFormGenerate(TKORDataDictionary& dictionary, const QString& versionNumber, QWidget* parent = nullptr);

  // An archived version of the data dictionary only.
  bool DictionaryOnly() const { return m_dictionaryOnly; }
  // Whether the page is offered (its tab shown).
  bool IsSelectionOffered() const;
  bool IsOptionsOffered() const;

  QTabWidget* PageControl() const { return m_pages; }
  TKORDBParamsPanel* ParamsPanel() const { return m_params; }
  // The target's info text on its parameters; hidden when it has none.
  QLabel* InfoLabel() const { return m_info; }
  TFrameGenOptions* OptionsFrame() const { return m_options; }
  TSelectObjectsPanel* SelectionPanel() const { return m_selection; }
  QCheckBox* CreateVersionBox() const { return m_createVersion; }

  // The IDs of the checked tables when the selection is offered; else empty.
  void GetSelection(TIntegersList& selection) const;

  // Commits and closes; an error keeps the dialog open and is shown.
  void accept() override;
  // The checks and writes of OK, in order: a table must be checked when the
  // selection is offered ("No objects to generate selected."); the parameters
  // are checked (with a create file named, the database's parameters may stay
  // empty; without one, on a target that can create the objects directly, the
  // script files may) and stored in DDSETTINGS (the password there only, and in
  // this session's memory); the options, when offered; the selection as the
  // project setting "GenerateDatabaseSelection" when its page is on display
  // for the current model; the option "createnewversion". Throws EKORError
  // with the first failing check; nothing is written then.
  void Commit();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FocusParameters();

  TKORDataDictionary& m_dictionary;
  QString m_versionNumber;
  bool m_dictionaryOnly = false;
  QTabWidget* m_pages;
  QWidget* m_general;
  QWidget* m_optionsPage;
  QWidget* m_selectionPage;
  QLabel* m_info;
  QGroupBox* m_target;
  TKORDBParamsPanel* m_params;
  TFrameGenOptions* m_options;
  TSelectObjectsPanel* m_selection;
  QCheckBox* m_createVersion;
};

// Shows the generate dialog for the working copy of the version. True on OK:
// the copy's DDSETTINGS hold the parameters and options, and `selection` the
// IDs of the tables chosen (left empty when the selection is not offered).
// False on Cancel. The selection is cleared first in either case.
bool ShowGenerateDialog(TIntegersList& selection, TKORDataDictionary& dictionary, const QString& versionNumber,
                        QWidget* owner = nullptr);
