/*
 * Builds a small fixed-size dialog with three check boxes and reports their states. The
 * constructor sets the starting states and stacks the boxes in the client panel inherited from the
 * base form. The getters read the widgets directly, so no second copy of a choice has to be kept
 * in step.
 */
#include "frmImageExportOptions.h"

#include "zRegistry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImageExportOptions", text); }

// The parent owns the returned box, so the form keeps plain pointers and deletes nothing. The
// object name gives code a key that does not change with the translated caption.
QCheckBox* MakeCheckBox(const QString& name, const QString& caption, bool checked, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setChecked(checked);
  return box;
}

}  // namespace

TFormImageExportOptions::TFormImageExportOptions(QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormImageExportOptions"));
  setWindowTitle(Tr("Image export options"));
  SetRegistryKey(RegistryRootKey);
  SetSizeable(false);
  HelpButton()->hide();
  PlaceButtons();
  m_shadows = MakeCheckBox(QStringLiteral("chShadows"), Tr("Shadows"), true, ClientPanel());
  m_whiteBackground = MakeCheckBox(QStringLiteral("chWhiteBackground"), Tr("White background"), true, ClientPanel());
  m_selectedOnly = MakeCheckBox(QStringLiteral("chSelectedOnly"), Tr("Selected objects only"), false, ClientPanel());
  auto* layout = new QVBoxLayout(ClientPanel());
  layout->addWidget(m_shadows);
  layout->addWidget(m_whiteBackground);
  layout->addWidget(m_selectedOnly);
  layout->addStretch();
  resize(260, 160);
}

bool TFormImageExportOptions::Shadows() const { return m_shadows->isChecked(); }
bool TFormImageExportOptions::WhiteBackground() const { return m_whiteBackground->isChecked(); }
bool TFormImageExportOptions::SelectedOnly() const { return m_selectedOnly->isChecked(); }
