#include "zProgressScope.h"

#include "frmProgress.h"
#include "zApplication.h"
#include "zOptions.h"

TProgressScope::TProgressScope(const QString& caption, const QString& text) {
  TKORApplicationHost* host = ApplicationHost();
  if (host && host->showProgress && host->hideProgress) {
    m_window = host->showProgress(caption, text);
    m_hide = host->hideProgress;
  }
  if (!m_window) {
    Options().busy = true;
    m_own = std::make_unique<TFormProgress>(host ? host->window : nullptr);
    m_own->setWindowTitle(caption);
    m_own->SetText(text);
    m_own->show();
    m_window = m_own.get();
  }
}

TProgressScope::~TProgressScope() { Hide(); }

void TProgressScope::Hide() {
  if (m_hidden) return;
  m_hidden = true;
  if (m_hide) {
    m_hide();
  } else {
    m_own->hide();
    Options().busy = false;
  }
}
