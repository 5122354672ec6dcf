#pragma once

#include "frmSimple.h"

#include <QList>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TKORLabeledEdit;
class TKORSubCategory;

// "Edit subcategory": name, description and to-do of a subcategory, with a
// button for its parent entity and one for each child entity, each opening
// that entity's dialog on its Attributes page. Written on OK; nothing is
// checked.
class TFormSubCategory : public TFormSimple {
  Q_OBJECT

public:
  // Throws EKORError when the subcategory has not exactly one parent
  // connection ("Sub-Category "<name>" is corrupt. ..."): no dialog is built.
  TFormSubCategory(TKORSubCategory& subCategory, QWidget* parent = nullptr);

  QTabWidget* PageControl() const { return m_pages; }
  TKORLabeledEdit* NameEdit() const { return m_name; }
  QGroupBox* ParentBox() const { return m_parentBox; }
  QGroupBox* ChildrenBox() const { return m_childrenBox; }
  // The parent's button, then the children's in the order found.
  const QList<QPushButton*>& EntityButtons() const { return m_buttons; }

  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QPushButton* AddEntityButton(QGroupBox* box, const QString& name);
  void FocusPage(int page);

  TKORSubCategory& m_subCategory;
  QTabWidget* m_pages;
  TKORLabeledEdit* m_name;
  QGroupBox* m_parentBox;
  QGroupBox* m_childrenBox;
  QPlainTextEdit* m_description;
  QPlainTextEdit* m_toDo;
  QList<QPushButton*> m_buttons;
};
