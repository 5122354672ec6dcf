// quintor-testsave <definitions folder>: a second program that opens, changes
// and saves a project file as the user of another window does, for the tests
// of saves that meet. It reads one command a line and answers each with one
// line:
//   open <file>                   "ok", or "error <message>"
//   add <name>                    "ok": a table of that name in the model
//   answer overwrite|cancel       "ok": how it answers the question about a
//                                 file another program saved meanwhile
//   save                          "saved", "kept" (it kept the other's file
//                                 and saved nothing) or "error <message>"
//   rounds <prefix> <n> <file>    rounds 1 to n of: open, add <prefix><round>,
//                                 save, opened and added again while the save
//                                 kept the other's file (at most 100 times);
//                                 "saved <prefix><round>" for each round that
//                                 reported its save done, then "done"
//   quit
// A question it is asked counts: "asked" goes in front of the save's answer.

#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zProject.h"
#include "zPrompt.h"
#include "zTargetDatabases.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

class TAnsweringPrompt : public TKORPrompt {
public:
  TKORModalResult Ask(const TKORPromptRequest&) override {
    asked = true;
    return answer;
  }
  TKORModalResult answer = TKORModalResult::Cancel;
  bool asked = false;
};

void Answer(const QString& line) {
  std::cout << line.toStdString() << std::endl;
}

// "saved", "kept" or "error <message>".
QString Save(TKORProject& project, TAnsweringPrompt& prompt) {
  prompt.asked = false;
  try {
    const bool saved = project.SaveProject();
    return (prompt.asked ? QStringLiteral("asked ") : QString()) + (saved ? QStringLiteral("saved") : QStringLiteral("kept"));
  } catch (const EKORError& e) {
    return QStringLiteral("error ") + e.Message().simplified();
  }
}

// A new project read from the file.
std::unique_ptr<TKORProject> Open(const QString& fileName) {
  auto project = std::make_unique<TKORProject>();
  project->OpenProject(fileName);
  return project;
}

void AddTable(TKORProject& project, const QString& name) {
  project.DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity)->SetName(name);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: quintor-testsave <definitions folder>\n", stderr);
    return 2;
  }
  SetDefinitionsFolders({QString::fromLocal8Bit(argv[1])});
  TAnsweringPrompt prompt;
  SetPrompt(&prompt);
  std::unique_ptr<TKORProject> project = std::make_unique<TKORProject>();
  std::string input;
  while (std::getline(std::cin, input)) {
    const QString line = QString::fromStdString(input);
    const QString command = line.section(u' ', 0, 0);
    const QString rest = line.section(u' ', 1);
    try {
      if (command == u"open") {
        project = Open(rest);
        Answer(QStringLiteral("ok"));
      } else if (command == u"add") {
        AddTable(*project, rest);
        Answer(QStringLiteral("ok"));
      } else if (command == u"answer") {
        prompt.answer = rest == u"overwrite" ? TKORModalResult::Yes : TKORModalResult::Cancel;
        Answer(QStringLiteral("ok"));
      } else if (command == u"save") {
        Answer(Save(*project, prompt));
      } else if (command == u"rounds") {
        const QString prefix = rest.section(u' ', 0, 0);
        const int rounds = rest.section(u' ', 1, 1).toInt();
        const QString fileName = rest.section(u' ', 2);
        prompt.answer = TKORModalResult::Cancel;
        for (int round = 1; round <= rounds; ++round) {
          const QString name = prefix + QString::number(round);
          for (int attempt = 0; attempt < 100; ++attempt) {
            project = Open(fileName);
            AddTable(*project, name);
            const QString result = Save(*project, prompt);
            if (result.endsWith(u"kept")) continue;
            Answer(result.endsWith(u"saved") ? QStringLiteral("saved ") + name : result);
            break;
          }
        }
        Answer(QStringLiteral("done"));
      } else if (command == u"quit") {
        break;
      } else {
        Answer(QStringLiteral("error unknown command ") + command);
      }
    } catch (const EKORError& e) {
      Answer(QStringLiteral("error ") + e.Message().simplified());
    }
  }
  SetPrompt(nullptr);
  return 0;
}
