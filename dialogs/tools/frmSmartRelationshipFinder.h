#pragma once

#include "frmSimple.h"
#include "zRelationshipFinder.h"

class QLabel;
class QTableWidget;
class QToolButton;
class TKORDataDictionary;

// "Smart relationship finder": the proposals for a dictionary imported without
// foreign keys, one row each with a tick cell; "Continue" adds the ticked ones.
// Keeps no placement: it opens centred on its owner.
class TFormSmartRelationshipFinder : public TFormSimple {
  Q_OBJECT

public:
  TFormSmartRelationshipFinder(TKORDataDictionary& dictionary, QWidget* parent = nullptr);

  // Fills the proposal list and the grid; returns the number of proposals.
  int FindProposals();
  const TPotentialRelationships& Proposals() const { return m_proposals; }
  QTableWidget* Grid() const { return m_grid; }
  // Flips the tick of the proposal in the row (0-based, header not counted).
  void ToggleRow(int row);
  void SetAllTicked(bool ticked);
  // Adds the ticked proposals to the dictionary; the count added.
  int AddChecked() { return AddCheckedRelationships(m_dictionary, m_proposals); }

private:
  void FillGrid();
  void ShowTick(int row);

  TKORDataDictionary& m_dictionary;
  TPotentialRelationships m_proposals;
  QTableWidget* m_grid;
  QLabel* m_number;
};

// The whole tool: nothing to propose leaves the message "Smart Relationship
// Finder did not find any potential relationship." (the caller shows it) and
// no dialog; otherwise the dialog, and on "Continue" the ticked relationships
// are added. Returns the number of relationships added.
int RunSmartRelationshipFinder(TKORDataDictionary& dictionary, QString& message, QWidget* owner);
