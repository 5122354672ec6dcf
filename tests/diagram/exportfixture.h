#pragma once

#include "cvSymbols.h"
#include "cvTestObjects.h"
#include "zTextArea.h"

#include <QtEndian>

#include <memory>
#include <vector>

// A diagram for the export and printing tests: filled symbols whose colour
// shows where they landed, and notes whose text can be read back from a PDF.
class TExportDiagram {
  // Before the panel, so they outlive the symbols that show them.
  std::vector<std::unique_ptr<TKORTextArea>> m_notes;

public:
  TCVPanel panel;

  TTestControl* AddBox(int left, int top, int width, int height, TColor color = clRed) {
    TTestControl* box = AddControl(panel, left, top, width, height);
    box->SetBrush(TStoredBrush{TBrushStyle::Solid, color});
    return box;
  }

  TCVTextAreaControl* AddNote(int left, int top, const QString& text) {
    m_notes.push_back(std::make_unique<TKORTextArea>(nullptr));
    m_notes.back()->SetText(text);
    auto* note = panel.CreateObject<TCVTextAreaControl>();
    note->SetModelObject(m_notes.back().get());
    note->SetBounds(left, top, 100, 30);
    note->Changed();
    return note;
  }
};

// The records of an enhanced metafile as a reader walks them: each record's
// type and its offset, the header's fields, and whether the walk got through
// the file from header to end-of-file record without a gap.
struct TEmfWalk {
  bool valid = false;
  quint32 signature = 0;
  qint32 bounds[4] = {};
  quint32 declaredBytes = 0;
  quint32 declaredRecords = 0;
  std::vector<quint32> types;
  std::vector<qsizetype> offsets;

  static quint32 At(const QByteArray& data, qsizetype offset) {
    return qFromLittleEndian<quint32>(data.constData() + offset);
  }

  static TEmfWalk Walk(const QByteArray& data) {
    TEmfWalk walk;
    if (data.size() < 108 || At(data, 0) != 1) return walk;
    walk.signature = At(data, 40);
    for (int i = 0; i < 4; ++i) walk.bounds[i] = static_cast<qint32>(At(data, 8 + 4 * i));
    walk.declaredBytes = At(data, 48);
    walk.declaredRecords = At(data, 52);
    qsizetype offset = 0;
    while (offset + 8 <= data.size()) {
      const quint32 type = At(data, offset);
      const quint32 size = At(data, offset + 4);
      if (size < 8 || size % 4 != 0 || offset + size > data.size()) return walk;
      walk.types.push_back(type);
      walk.offsets.push_back(offset);
      offset += size;
      if (type == 14) break;
    }
    walk.valid = offset == data.size() && !walk.types.empty() && walk.types.back() == 14;
    return walk;
  }

  int Count(quint32 type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }
};
