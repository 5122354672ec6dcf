#include "frmModelCheck.h"

#include "zDataDictionary.h"
#include "zDatabaseSettings.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* AddPanel(QWidget* parent, const QString& name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  return label;
}

// Paints the label now: the check runs without the event loop. The window
// first takes the room the text needs.
void SetAndPaint(QLabel* label, const QString& text) {
  label->setText(text);
  if (!label->isVisible()) return;
  if (QLayout* layout = label->window()->layout()) layout->activate();
  label->repaint();
}

// The project's file name shortened in the middle to the panel's width, the
// whole name in its tool tip: a long path never widens the window or pushes
// the counters' captions together.
QString FittedProjectText(const QLabel& label, const QString& text) {
  const int room = label.contentsRect().width() - 2 * label.margin() - label.fontMetrics().averageCharWidth();
  return room > 0 ? label.fontMetrics().elidedText(text, Qt::ElideMiddle, room) : text;
}

}  // namespace

TFormModelCheck::TFormModelCheck(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormModelCheck"));
  setWindowTitle(tr("Checking model"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // While the dictionary is checked no click may reach the main window:
  // closing the project would free the model under the check.
  setWindowModality(Qt::ApplicationModal);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(frame);
  grid->setSpacing(4);
  m_project = AddPanel(frame, QStringLiteral("pProject"), tr("Project: "));
  m_object = AddPanel(frame, QStringLiteral("pObject"), tr("Preparing...."));
  m_project->setSizePolicy(QSizePolicy::Ignored, m_project->sizePolicy().verticalPolicy());
  grid->addWidget(m_project, 0, 0, 1, 3);
  grid->addWidget(m_object, 1, 0, 1, 3);
  auto addCounter = [&](int column, const QString& name, const QString& caption, const QString& numberName) {
    auto* panel = new QFrame(frame);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(caption, panel));
    auto* number = new QLabel(QStringLiteral("0"), panel);
    number->setObjectName(numberName);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(number, 1);
    grid->addWidget(panel, 2, column);
    return number;
  };
  m_hintsNumber = addCounter(0, QStringLiteral("pHints"), tr("Hints:"), QStringLiteral("pH"));
  m_warningsNumber = addCounter(1, QStringLiteral("pWarnings"), tr("Warnings:"), QStringLiteral("pW"));
  m_errorsNumber = addCounter(2, QStringLiteral("pErrors"), tr("Errors:"), QStringLiteral("pE"));

  m_ok = new QPushButton(tr("OK"), this);
  m_ok->setObjectName(QStringLiteral("bOK"));
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  // The design's width, or what the counters' captions need.
  grid->addItem(new QSpacerItem(343 - 40, 0), 3, 0, 1, 3);
}

QString TFormModelCheck::ObjectText() const { return m_object->text(); }

bool TFormModelCheck::Run(bool showResult, TKORDataDictionary& dictionary, const QString& projectFileName) {
  m_objectCounter = 10;
  m_showResult = showResult;
  show();
  bool result = false;
  try {
    result = Check(dictionary, projectFileName);
  } catch (...) {
    hide();
    throw;
  }
  // The last counts, also those the check reported after its last object.
  m_hintsNumber->setText(QString::number(m_hints));
  m_warningsNumber->setText(QString::number(m_warnings));
  m_errorsNumber->setText(QString::number(m_errors));
  if (!m_showResult && result) {
    hide();
    return result;
  }
  // The window stays on screen as the result box: hidden and shown again at
  // once, a window manager may leave it unmapped while it holds the program
  // modal.
  exec();
  return result;
}

bool TFormModelCheck::Check(TKORDataDictionary& dictionary, const QString& projectFileName) {
  m_hints = m_warnings = m_errors = 0;
  m_shownHints = m_shownWarnings = m_shownErrors = -1;
  m_lastPaint.invalidate();
  const QString projectText = tr("Project: ") + projectFileName;
  m_project->setToolTip(projectText);
  SetAndPaint(m_project, FittedProjectText(*m_project, projectText));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  struct TDetach {
    TKORDataDictionary& dictionary;
    TFormModelCheck& form;
    ~TDetach() {
      dictionary.SetOnCheckProgress({});
      dictionary.SetOnMessage({});
      SetAndPaint(form.m_object, TFormModelCheck::tr("Model checked"));
    }
  } detach{dictionary, *this};
  dictionary.SetOnCheckProgress([this](TKORNamedObject* object) { ObjectChecked(object); });
  dictionary.SetOnMessage([this](TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object, const QString& text) {
    Message(sender, kind, object, text);
  });
  dictionary.ModelCheck();
  return m_errors == 0;
}

bool TFormModelCheck::PaintDue() {
  // Painting is flushed to the display at once: a few times a second reads as
  // running, where once per object or message would cost more than the check.
  if (m_lastPaint.isValid() && m_lastPaint.elapsed() < kPaintInterval) return false;
  m_lastPaint.start();
  return true;
}

void TFormModelCheck::ObjectChecked(TKORNamedObject* object) {
  if (!isVisible()) return;
  const bool due = PaintDue();
  if (object) {
    // The first object is shown, then every tenth that comes when a paint is due.
    if (++m_objectCounter > 9 && due) {
      m_objectCounter = 0;
      SetAndPaint(m_object, object->GetName());
    }
  }
  if (due) ShowCounts();
}

void TFormModelCheck::ShowCounts() {
  if (!isVisible()) return;
  auto update = [](QLabel* label, int count, int& shown) {
    if (count == shown) return;
    shown = count;
    SetAndPaint(label, QString::number(count));
  };
  update(m_hintsNumber, m_hints, m_shownHints);
  update(m_warningsNumber, m_warnings, m_shownWarnings);
  update(m_errorsNumber, m_errors, m_shownErrors);
}

void TFormModelCheck::Message(TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object, const QString& text) {
  switch (kind) {
    case MessageKind::Hint: ++m_hints; break;
    case MessageKind::Warning: ++m_warnings; break;
    case MessageKind::Error: ++m_errors; break;
    default: break;
  }
  if (m_messageCallback) m_messageCallback(sender, kind, object, text);
}

// ---- Objects the target cannot hold ---------------------------------------------------------

QList<TKORNamedObject*> UnsupportedObjects(const TKORDataDictionary& dictionary) {
  QList<TKORNamedObject*> result;
  const TKORDatabaseSettings* target = dictionary.GetDatabaseSettings();
  if (!target) return result;
  for (TKORNamedObject* object : dictionary) {
    const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
    const TKORObjectType type = databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
    if ((type == KORObjectType::Sequence && !target->enablesequences) ||
        (type == KORObjectType::Procedure && !target->enableprocedures) ||
        (type == KORObjectType::View && !target->enableviews))
      result.append(object);
  }
  return result;
}

TKeepUnsupported::TKeepUnsupported(TKORDataDictionary& dictionary, bool keep)
    : m_settings(keep ? dictionary.GetDatabaseSettings() : nullptr) {
  if (!m_settings) return;
  m_saved = {m_settings->enablesequences, m_settings->enableprocedures, m_settings->enableviews};
  m_settings->enablesequences = m_settings->enableprocedures = m_settings->enableviews = true;
}

TKeepUnsupported::~TKeepUnsupported() {
  if (!m_settings) return;
  m_settings->enablesequences = m_saved[0];
  m_settings->enableprocedures = m_saved[1];
  m_settings->enableviews = m_saved[2];
}

bool CheckKeepingUnsupported(TKORDataDictionary& dictionary, const TKORMessageEvent& message,
                             const std::function<bool()>& check) {
  if (message)
    for (TKORNamedObject* object : UnsupportedObjects(dictionary))
      message(nullptr, MessageKind::Warning, object,
              QCoreApplication::translate("TActiveProject",
                                          "The target DBMS does not support \"%1\"; it is kept in the model but not "
                                          "generated.")
                  .arg(object->GetName()));
  const TKeepUnsupported kept(dictionary, true);
  return check();
}
