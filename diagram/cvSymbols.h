#pragma once

#include "cvControl.h"

#include <QStringList>

// The symbols besides the entity: subcategory, text area, group box, stamp.
// Each shows one model object of its kind; the diagram applies the display
// defaults after creating one.

// Index of the horizontal alignment of a text area or group box caption.
enum TCVTextAlignment { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };

// The supertype/subtype mark between entities: a circle over two bars, always
// 30 x 40 units.
class TCVSubCategoryControl : public TCVControl {
public:
  static constexpr int kWidth = 30;
  static constexpr int kHeight = 40;

  explicit TCVSubCategoryControl(TCVPanel* diagram);

  void Changed() override;
  void LoadFromXML(const QString& body) override;

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override;
};

// A symbol that shows a text in a frame: its horizontal alignment and word wrap.
class TCVFramedTextControl : public TCVControl {
public:
  using TCVControl::TCVControl;

  int Alignment() const { return m_alignment; }
  void SetAlignment(int alignment);
  bool WordWrap() const { return m_wordWrap; }
  virtual void SetWordWrap(bool on);

protected:
  // Fill, frame and text; flags without the alignment, which is added here.
  void PaintFramedText(QPainter& painter, const TRect& rect, int zoom, const QString& text, int flags);

  int m_alignment = kAlignLeft;
  bool m_wordWrap = false;
};

// A free note. Word wrap and autosize are never both on.
class TCVTextAreaControl : public TCVFramedTextControl {
public:
  explicit TCVTextAreaControl(TCVPanel* diagram);

  // Switching it on switches autosize off first, keeping the size.
  void SetWordWrap(bool on) override;
  // Switching it on switches word wrap off first.
  void SetAutoSize(bool on) override;
  // The text (one blank when it is empty) in the control's font, with the pen
  // around it; 0 without a model object.
  int GetNaturalWidth() const;
  int GetNaturalHeight() const;

  void Changed() override;
  QString SaveToXML() const override;
  // The common body, then ALIGNMENT (a strict integer) and WORDWRAP.
  void LoadFromXML(const QString& body) override;
  // Throws as LoadFromXML would for the body, changing nothing.
  static void CheckXML(const QString& body);

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override;

private:
  QSize NaturalSize() const;
};

// A named frame behind other symbols that carries the symbols lying inside it
// when it moves.
class TCVGroupBoxControl : public TCVFramedTextControl {
public:
  static constexpr int kMinSize = 10;

  explicit TCVGroupBoxControl(TCVPanel* diagram);

  // 0 the caption at the top, 1 on one line at the bottom.
  int AlignmentType() const { return m_alignmentType; }
  void SetAlignmentType(int type);

  // Every other control lying wholly inside the box (edges included), in list order.
  QList<TCVControl*> Contents() const;
  // Moves the box, then every other control that lay wholly inside it before,
  // each once (the contents of a box inside too) and by the offset the box
  // really moved. (MoveBy comes here in units.)
  void MoveByUnits(int dx, int dy) override;

  void Changed() override;
  QString SaveToXML() const override;
  // The common body, then ALIGNMENT and ALIGNMENTTYPE (strict integers) and WORDWRAP.
  void LoadFromXML(const QString& body) override;
  // Throws as LoadFromXML would for the body, changing nothing.
  static void CheckXML(const QString& body);

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override;

private:
  int m_alignmentType = 0;
};

// The project stamp: one line per chosen property, its size always natural.
class TCVStampControl : public TCVControl {
public:
  explicit TCVStampControl(TCVPanel* diagram);

  // "Name: value" for each property the stamp lists, in its order.
  QStringList GetLines() const;
  int GetNaturalWidth() const;
  int GetNaturalHeight() const;

  void Changed() override;

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int zoom) override;
};
