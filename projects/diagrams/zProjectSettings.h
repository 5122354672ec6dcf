#pragma once

#include "zSettings.h"

// The display defaults of a project, block "DisplayPreferences": key
// indicators, default colours, line widths and styles of new symbols, fonts.
// Owned by the diagram list and shared by its diagrams.
//
// Beside the 31 entries the display dialogs have always kept, the caption font
// of relationship connectors, the stamp font and the transparency of new group
// boxes are entries too ("CaptionFont", "StampFont",
// "DefGroupBoxTransparent"), so that what the dialog sets for them is kept.
// Older readers skip the three extra elements.
class TKORDisplayPreferences : public TKORSettings {
public:
  TKORDisplayPreferences();

  // Clears, then adds the entries in their stored order with their defaults.
  void SetDefaults() override;

  // Every entry name and default in order.
  static const QList<QPair<QString, QString>>& Defaults();

protected:
  // Colours, widths, styles, IndicatorBitmaps and IndicatorPosition must be
  // integers: a damaged value is refused instead of drawing with garbage.
  void CheckValue(const QString& name, const QString& value) const override;
};
