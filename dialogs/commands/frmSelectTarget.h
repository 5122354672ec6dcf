#pragma once

#include "frmSimple.h"

class QListWidget;

// "New project": the target DBMS of a new project, chosen from a list.
class TFormSelectTarget : public TFormSimple {
  Q_OBJECT

public:
  // The names offered, in their order; `selected` is selected when it is one
  // of them (no selection otherwise).
  TFormSelectTarget(const QStringList& names, const QString& selected, QWidget* parent = nullptr);

  // The selected name; empty when none is selected.
  QString GetSelectedTarget() const;

protected:
  // The list takes the focus, so that typing a name's beginning picks it.
  void showEvent(QShowEvent* event) override;

private:
  QListWidget* m_targets;
};
