#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A small picture of a relationship as the diagrams draw it in the chosen
// notation: the parent box at the left, the child box at the right, the line
// between them (dashed when non-identifying) and the end symbols for the
// cardinality and the mandatory parent. Fills its parent.
class TKORRelationshipExample : public QWidget {
  Q_OBJECT

public:
  explicit TKORRelationshipExample(QWidget* parent = nullptr);

  QString parentName;
  QString childName;
  int cardinality = 0;        // 0 zero or more, 1 one or more, 2 zero or one, 3 exactly one
  int relationshipType = 0;   // 0 identifying, 1 non-identifying, 2 subcategory
  bool mandatoryParent = false;
  int notation = 0;           // 0 relational, 1 IDEF1X

  // The picture at the widget's present size.
  QImage Render() const;

protected:
  void paintEvent(QPaintEvent* event) override;
};
