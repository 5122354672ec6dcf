/*
 * Presents generation settings as check boxes plus one prefix edit and carries them to and from a
 * settings list. Every box is registered in one option table, and binding, loading, looking up and
 * saving all walk that table, so a new box needs one AddBox call and, if it depends on the target,
 * a line in IsBoxShown. Bind decides what is visible, Load fills the controls and remembers the
 * list, and Save writes back to that list. TablesClick is run by all but Save to keep the table
 * parts consistent with "Tables".
 */
#include "frmGenOptions.h"

#include "zDatabaseSettings.h"
#include "zGuarded.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zSettingsList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

constexpr int kObjectsCaptionWidth = 110;
constexpr int kAdditionalCaptionWidth = 160;
constexpr int kIndent = 16;
// The prefix is text, not a "1" or "0", so it is kept out of the option table and handled
// separately in Control, Load and Save.
constexpr char kGlobalPrefix[] = "GlobalPrefix";

QString OneZero(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

TFrameGenOptions::TFrameGenOptions(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrameGenOptions"));
  m_objects = new QGroupBox(tr("Generate the following objects: "), this);
  m_objects->setObjectName(QStringLiteral("gbObjects"));
  m_additional = new QGroupBox(tr("Additional options: "), this);
  m_additional->setObjectName(QStringLiteral("gbAdditional"));
  auto* groups = new QVBoxLayout(this);
  groups->setContentsMargins(8, 8, 8, 8);
  groups->setSpacing(16);
  groups->addWidget(m_objects);
  groups->addWidget(m_additional);
  groups->addStretch(1);

  m_tables = AddBox(m_objects, "chTables", tr("Tables"), "GenTables");
  // A braced list is evaluated from left to right, so these boxes are registered, and numbered in
  // the tab order, in the order written.
  m_tableParts = {AddBox(m_objects, "chConstraints", tr("Check, unique and not null constraints"), "GenConstraints"),
                  AddBox(m_objects, "chTableOptions", tr("Table options"), "GenTableOptions"),
                  AddBox(m_objects, "chTableBeginEndScripts", tr("Table begin and end scripts"),
                         "GenBeginEndTableScripts")};
  AddBox(m_objects, "chIndexes", tr("Indexes"), "GenIndexes");
  AddBox(m_objects, "chTriggers", tr("Triggers"), "GenTriggers");
  AddBox(m_objects, "chRelationships", tr("Relationships"), "GenRelationships");
  AddBox(m_objects, "chViews", tr("Views"), "GenViews");
  AddBox(m_objects, "chProcedures", tr("Procedures"), "GenProcedures");
  AddBox(m_objects, "chDatabaseBeginEndScripts", tr("Begin and end database scripts"), "GenBeginEndDBScripts");
  m_sequences = AddBox(m_objects, "chSequences", tr("Sequences"), "GenSequences");
  AddBox(m_objects, "chComments", tr("Comments"), "GenComments");

  m_prefix = new TKORLabeledEdit(m_additional);
  m_prefix->setObjectName(QStringLiteral("ePrefix"));
  m_prefix->BoundLabel()->SetCaption(tr("Global prefix:"));
  // The prefix takes 0, while the boxes count from 1 across both groups. It therefore comes before
  // the two boxes of its own group, which get 13 and 14.
  SetTabOrderNumber(m_prefix, 0);
  AddBox(m_additional, "chAutoCreateIndexesOnKeys", tr("Automatically create indexes on keys"),
         "AUTOCREATEINDEXESONKEYS");
  AddBox(m_additional, "chConvertDomains", tr("Convert domains to normal data types"), "ConvertDomains");

  // The clicked signal comes from the user and not from setChecked, which is why Bind and Load
  // call TablesClick themselves.
  connect(m_tables, &QCheckBox::clicked, this, Guarded(this, [this] { TablesClick(); }));
  Relayout();
}

QCheckBox* TFrameGenOptions::AddBox(QGroupBox* group, const char* objectName, const QString& caption,
                                    const char* setting) {
  auto* box = new QCheckBox(caption, group);
  box->setObjectName(QLatin1StringView(objectName));
  box->resize(box->sizeHint());
  // The stacking order is the order the boxes are made in.
  SetTabOrderNumber(box, static_cast<int>(m_options.size()) + 1);
  // Only the pointer to the setting name is stored, so callers must pass text that outlives the
  // frame, such as a string literal.
  m_options.append({setting, box});
  return box;
}

QWidget* TFrameGenOptions::Control(const QString& setting) const {
  // Names are compared without regard to case here, unlike in IsBoxShown and Save, which compare
  // the frame's own literals exactly.
  if (setting.compare(QLatin1StringView(kGlobalPrefix), Qt::CaseInsensitive) == 0) return m_prefix;
  for (const TOption& option : m_options)
    if (setting.compare(QLatin1StringView(option.setting), Qt::CaseInsensitive) == 0) return option.box;
  return nullptr;
}

bool TFrameGenOptions::IsBoxShown(const TOption& option) const {
  // Before Bind there is no target to restrict anything, so every box counts as shown.
  if (!m_target) return true;
  const TKORDatabaseSettings& t = *m_target;
  const QLatin1StringView setting(option.setting);
  if (setting == u"GenTableOptions") return t.enabletableoptions;
  if (setting == u"GenBeginEndTableScripts") return t.enablebeginendtablescripts;
  // Hidden in two opposite cases: the target has no indexes, or it requires them and leaves the
  // user no choice. Save deals with the second case by storing "1".
  if (setting == u"GenIndexes") return t.enableindexes && !t.indexesonkeysrequired;
  if (setting == u"GenTriggers") return t.enabletriggers;
  if (setting == u"GenRelationships") return t.enablerelationships;
  if (setting == u"GenViews") return t.enableviews;
  if (setting == u"GenProcedures") return t.enableprocedures;
  if (setting == u"GenBeginEndDBScripts") return t.enablebeginendscripts;
  if (setting == u"GenSequences") return t.enablesequences;
  if (setting == u"GenComments") return t.enablecomments;
  // Offered as long as at least one kind of key is not indexed by the target itself. With
  // pkautoindexed set and fkautoindexed clear the box is shown; with both set it is hidden.
  if (setting == u"AUTOCREATEINDEXESONKEYS") return !(t.pkautoindexed && t.fkautoindexed) && !t.indexesonkeysrequired;
  if (setting == u"ConvertDomains") return t.enabledomains;
  // Settings that depend on no target flag, such as GenTables and GenConstraints, end up here.
  return true;
}

void TFrameGenOptions::Bind(const TKORDatabaseSettings& target) {
  m_target = &target;
  m_sequences->setText(target.seqslabel.isEmpty() ? tr("Sequences") : target.seqslabel);
  // The new caption may be wider or narrower than the old one, so the box is measured again before
  // Relayout places it.
  m_sequences->resize(m_sequences->sizeHint());
  for (const TOption& option : std::as_const(m_options)) option.box->setHidden(!IsBoxShown(option));
  TablesClick();
  Relayout();
}

void TFrameGenOptions::Load(TKORSettingsList& settings) {
  m_settings = &settings;
  for (const TOption& option : std::as_const(m_options))
    option.box->setChecked(settings.GetValue(QLatin1StringView(option.setting)) == u"1");
  m_prefix->setText(settings.GetValue(QLatin1StringView(kGlobalPrefix)));
  // Must follow the loop. If GenTables is "0" while GenTableOptions is "1", the loop checks the
  // table options box and this call clears it, so a later Save stores "0" for both.
  TablesClick();
}

void TFrameGenOptions::TablesClick() {
  const bool tables = m_tables->isChecked();
  for (QCheckBox* box : std::as_const(m_tableParts)) {
    box->setEnabled(tables);
    // The parts' earlier marks are not kept: checking "Tables" again enables these boxes but
    // leaves them unchecked.
    if (!tables) box->setChecked(false);
  }
}

void TFrameGenOptions::Save() {
  if (!m_settings) return;
  for (const TOption& option : std::as_const(m_options)) {
    bool on = option.box->isChecked();
    const QLatin1StringView setting(option.setting);
    // The box is hidden for such a target and may still hold a loaded "0", so its state is
    // overruled here. Hidden boxes not covered by these two rules are stored as they stand.
    if (m_target && setting == u"GenIndexes" && m_target->indexesonkeysrequired) on = true;
    if (setting == u"GenComments" && m_target && !m_target->enablecomments) on = false;
    m_settings->StoreValue(setting, OneZero(on));
  }
  m_settings->StoreValue(QLatin1StringView(kGlobalPrefix), m_prefix->text());
}

// Runs in the constructor and again after each Bind, because Bind changes which boxes are hidden
// and how wide the sequences box is.
void TFrameGenOptions::Relayout() {
  // The parts of a table stand under "Tables".
  for (QCheckBox* box : std::as_const(m_tableParts)) SetLayoutIndent(box, kIndent - 8);
  LayoutGroupBox(m_objects, 0, kObjectsCaptionWidth);
  LayoutGroupBox(m_additional, 0, kAdditionalCaptionWidth);
}
