#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>

// Routes the program's help requests to its own HTML pages in the help folder
// beside the program, shown by the desktop's browser. The contents and index is
// "index.html"; a context id (the help topic of a dialog or command) maps to a
// page through "topics.txt" in the same folder, one "<id> <page>[#anchor]" a
// line, ids compared without regard to case; "#" starts a comment line.
//
// The main window makes the program's router; while it lives, ShowHelpTopic
// reaches it from any dialog.
class THelpRouter {
public:
  // Opens a URL; false when nothing could show it.
  using TOpener = std::function<bool(const QUrl&)>;

  // `helpFolder` ends with "/". Without an opener the desktop's program opens
  // the page (xdg-open); when it finds none, that is reported once it says so.
  explicit THelpRouter(QString helpFolder, TOpener opener = {});
  ~THelpRouter();
  THelpRouter(const THelpRouter&) = delete;
  THelpRouter& operator=(const THelpRouter&) = delete;

  const QString& HelpFolder() const { return m_helpFolder; }
  void SetOpener(TOpener opener);

  // The page of the context id; the contents page for an id that topics.txt
  // does not name (or an empty one). Throws EKORFileError when that page is
  // missing, EKORFormatError when topics.txt names a page outside the folder.
  QUrl TopicUrl(const QString& contextID) const;
  // Shows the contents and index.
  void ShowIndex() const { ShowTopic(QString()); }
  // Shows the page of the context id. Throws as TopicUrl, and EKORError when
  // the desktop has nothing to show the page with.
  void ShowTopic(const QString& contextID) const;

  // The router the main window made; none before it or after it is gone.
  static THelpRouter* Program();

private:
  // Reads topics.txt once; a missing file maps no id.
  const QHash<QString, QString>& Topics() const;

  QString m_helpFolder;
  TOpener m_opener;
  mutable QHash<QString, QString> m_topics;
  mutable bool m_topicsRead = false;
};

// Shows the page of the context id through the program's router; nothing when
// there is no router (a dialog opened by a test without the main window).
void ShowHelpTopic(const QString& contextID);
