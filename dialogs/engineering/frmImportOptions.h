#pragma once

#include "frmSimple.h"

#include <QStringList>

class TKORDualListBox;
class TKORSettingsList;

// "Select tables to import": the tables found in the source database, all
// chosen at first; the user moves those not wanted to the left.
class TFormImportOptions : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormImportOptions(const QStringList& tables, QWidget* parent = nullptr);

  TKORDualListBox* DualList() const { return m_list; }
  QStringList ChosenTables() const;

private:
  TKORDualListBox* m_list;
};

// For a target with a built-in driver: connects with the parameters, lists
// the tables, disconnects, and lets the user choose among them; `tables` then
// holds the chosen ones. True at once, tables untouched, for a target library
// (it imports every table) and when the database has no table. False when the
// user cancelled. The connecting and listing run on a thread of their own
// under a progress window, whose Cancel ends them at once ("The import was
// cancelled." is thrown). Errors of connecting and listing are thrown; the
// connection is closed and freed either way.
bool SelectTablesToImport(const QString& targetID, const TKORSettingsList& params, QStringList& tables,
                          QWidget* owner = nullptr);
