#pragma once

#include "frmSimple.h"
#include "zGraphics.h"
#include "zProjectSettings.h"

#include <QImage>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class TCVEntityControl;
class TCVPanel;
class TKORDiagrams;
class TKOREntity;
class TKORLabeledColorPicker;
class TKORLabeledComboBox;
class TKORLabeledEdit;
class TKORLabeledFontPicker;
class TKORProject;
class TKORRadioGroup;

// The display preference entries the dialog edits, in the order it writes them.
const QStringList& EditedDisplayPreferences();

// Stores the edited entries of `values` in the diagram list's display
// preferences and applies them to every symbol of every diagram (fonts and
// indicators of entity symbols, caption fonts of connectors); then every
// symbol and connector still drawn in the old default colour of its kind
// takes the new one. A hand-coloured symbol keeps its colour, and so does the
// fill of a transparent text area or group box. The defaults of line widths,
// line styles, transparency and the fonts of the other symbols only reach
// symbols made later.
void StoreDisplayPreferences(TKORDiagrams& diagrams, const TKORDisplayPreferences& values);

// "Display preferences": fonts, default colours, line widths and styles and
// the key indicators of the project's diagrams, with a sample entity drawn as
// the entity settings are edited. OK stores them (StoreDisplayPreferences);
// Cancel leaves the project as it was.
class TFormDisplayPreferences : public TFormSimple {
  Q_OBJECT

public:
  TFormDisplayPreferences(TKORProject& project, QWidget* parent = nullptr);
  ~TFormDisplayPreferences() override;

  // The values as the controls hold them now (entries the dialog does not
  // edit as the project has them).
  void CollectValues(TKORDisplayPreferences& values) const;
  // Fills the controls from the values.
  void LoadSettings(const TKORDisplayPreferences& values);
  void SaveSettings();
  void accept() override;

  // The sample entity as last drawn.
  const QImage& PreviewImage() const { return m_preview; }
  void UpdatePreview();

  QTabWidget* PageControl() const { return m_pages; }
  QTabWidget* EntityPages() const { return m_entityPages; }
  TKORRadioGroup* IndicatorStyle() const { return m_indicatorStyle; }
  TKORRadioGroup* IndicatorPosition() const { return m_indicatorPosition; }
  QCheckBox* IndicatorLine() const { return m_indicatorLine; }
  TKORLabeledEdit* PKIndicator() const { return m_pkIndicator; }
  TKORLabeledEdit* FKIndicator() const { return m_fkIndicator; }
  TKORLabeledEdit* PFIndicator() const { return m_pfIndicator; }
  // The colour button and font picker of an entry ("DefEntColor", "EntNameFont", ...); none for another.
  TKORLabeledColorPicker* ColorPicker(const QString& key) const;
  TKORLabeledFontPicker* FontPicker(const QString& key) const;
  // The line width and style lists and the transparency boxes by their entries.
  QComboBox* IndexList(const QString& key) const;
  QCheckBox* CheckBox(const QString& key) const;
  // Chooses the font of a picker as its dialog would.
  void SetPickerFont(const QString& key, const TStoredFont& font);

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TColorField {
    QString key;
    TKORLabeledColorPicker* picker;
    TColor loaded;
  };
  struct TFontField {
    QString key;
    TKORLabeledFontPicker* picker;
    TStoredFont font;
  };
  struct TIndexField {
    QString key;
    QComboBox* list;
    int loaded;
  };
  struct TCheckField {
    QString key;
    QCheckBox* box;
  };

  void BuildEntitiesPage();
  void BuildOtherObjectsPage();
  TKORLabeledFontPicker* AddFont(QWidget* parent, const QString& name, const QString& caption, const QString& key);
  TKORLabeledColorPicker* AddColor(QWidget* parent, const QString& name, const QString& caption, const QString& key);
  QComboBox* AddList(QWidget* parent, const QString& name, const QString& caption, const QStringList& items,
                     const QString& key);
  QCheckBox* AddCheck(QWidget* parent, const QString& name, const QString& caption, const QString& key);
  void UpdateIndicatorEdits();
  void SettingChanged();

  TKORProject& m_project;
  QTabWidget* m_pages = nullptr;
  QTabWidget* m_entityPages = nullptr;
  QLabel* m_previewLabel = nullptr;
  TKORRadioGroup* m_indicatorStyle = nullptr;
  TKORRadioGroup* m_indicatorPosition = nullptr;
  QCheckBox* m_indicatorLine = nullptr;
  TKORLabeledEdit* m_pkIndicator = nullptr;
  TKORLabeledEdit* m_fkIndicator = nullptr;
  TKORLabeledEdit* m_pfIndicator = nullptr;
  QList<TColorField> m_colors;
  QList<TFontField> m_fonts;
  QList<TIndexField> m_indexes;
  QList<TCheckField> m_checks;
  bool m_loading = false;
  QImage m_preview;
  // The sample entity belongs to no model: it fires no events, takes no ID
  // and cannot clash with a table of the project. The panel goes first, so
  // its symbol unlinks from the entity before the entity is freed.
  std::unique_ptr<TKOREntity> m_sampleEntity;
  std::unique_ptr<TCVPanel> m_samplePanel;
  TCVEntityControl* m_sample = nullptr;
};
