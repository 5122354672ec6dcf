/*
 * Checks an ordered list of named text settings, its change notification, its text and XML forms,
 * and the removal of passwords from what gets stored. Values enter one at a time, from
 * "name=value" lines, from another list or from an XML block, and names are held to letters,
 * digits and underscores because they become XML tags. SaveToXML writes all values, while
 * SaveStoredToXML leaves passwords out and does not change the list. A separate test at the end
 * covers TIntegersList and its comma text.
 */
#include "passwordcases.h"
#include "testsupport.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zXml.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A settings list that counts its change notifications.
struct TCountedSettings {
  TKORSettingsList list;
  int changes = 0;
  TCountedSettings() {
    // The callback holds the address of this struct, so an instance has to stay where it was
    // constructed. The sender check proves that the list passes itself.
    list.SetOnChange([this](TKORSettingsList& sender) {
      EXPECT_EQ(&sender, &list);
      ++changes;
    });
  }
};

}  // namespace

TEST(SettingsList, NamesIgnoreCaseAndKeepTheirSpelling) {
  TCountedSettings s;
  s.list.SetValue("UseNTLogin", "1");
  EXPECT_EQ(s.list.GetValue("USENTLOGIN"), "1");
  // An existing name gets the new value but keeps its first spelling and its position.
  s.list.SetValue("usentlogin", "0");
  EXPECT_EQ(s.list.Count(), 1);
  EXPECT_EQ(s.list.GetName(0), "UseNTLogin");
  EXPECT_EQ(s.list.GetValue("UseNtLogin"), "0");
  EXPECT_EQ(s.list.IndexOf("USENTLOGIN"), 0);
  EXPECT_EQ(s.list.IndexOf("Other"), -1);
  EXPECT_EQ(s.list.GetValue("Other"), "");
  EXPECT_EQ(s.list.GetName(1), "");
  EXPECT_EQ(s.list.GetName(-1), "");
  // Two stores changed something. The lookups of unknown names neither added an entry nor fired.
  EXPECT_EQ(s.changes, 2);
}

TEST(SettingsList, ChangeIsFiredForAdditionsAndRealChangesOnly) {
  TCountedSettings s;
  s.list.StoreValue("A", "");
  EXPECT_EQ(s.changes, 1);  // a new name with an empty value
  s.list.StoreValue("a", "");
  EXPECT_EQ(s.changes, 1);  // same text
  s.list.StoreValue("A", "x");
  s.list.StoreValue("A", "X");  // values compare case-sensitively
  EXPECT_EQ(s.changes, 3);
  // Clearing removes the entries without a notification, so an owner that relies on the callback
  // does not hear of it.
  s.list.Clear();
  EXPECT_EQ(s.changes, 3);
  EXPECT_EQ(s.list.Count(), 0);
  EXPECT_EQ(s.list.IndexOf("A"), -1);
}

TEST(SettingsList, AssignCopiesQuietlyFromAListAndStoresLines) {
  TKORSettingsList source;
  source.StoreValue("Host", "db");
  source.StoreValue("Port", "3306");

  TCountedSettings s;
  s.list.StoreValue("Old", "1");
  // The setup above has fired once, so the count starts again here.
  s.changes = 0;
  // Copying from a list replaces the old content, "Old" included, and stays quiet.
  s.list.Assign(source);
  EXPECT_EQ(s.changes, 0);
  EXPECT_EQ(s.list.GetText(), "Host=db;Port=3306");
  EXPECT_EQ(s.list.IndexOf("Old"), -1);
  EXPECT_EQ(s.list.GetValue("PORT"), "3306");

  // Lines also replace the content, but each one is stored like a single value and fires. A line
  // splits at its first equals sign, so "B=x=y" gives B the value "x=y".
  s.list.Assign(QStringList({"A=1", "B=x=y", "C="}));
  EXPECT_EQ(s.changes, 3);
  EXPECT_EQ(s.list.GetText(), "A=1;B=x=y;C=");
}

TEST(SettingsList, NameValueLinesOfADefinitionFile) {
  TKORSettingsList list;
  // The parameter text of a definition file: a trailing ";" and ";;" give
  // empty parts, which are no settings; a name given twice keeps the later value.
  list.AddFromNameValueLines(SplitString("SERVERNAME=;DATABASENAME=db;;USENTLOGIN=0;databasename=other;", ";"));
  // The repeated DATABASENAME changes the value in place, so its position and first spelling
  // remain. SERVERNAME shows that an empty value is still a setting.
  EXPECT_EQ(list.GetText(), "SERVERNAME=;DATABASENAME=other;USENTLOGIN=0");

  struct Case {
    const char* name;
    QString line;
  };
  // Such names could not be written as XML tags, or would break the block: "A></DDSETTINGS><X"
  // would close it early.
  const Case bad[] = {{"no equals sign", "SERVERNAME"},
                      {"empty name", "=x"},
                      {"blank in the name", "SERVER NAME=x"},
                      {"tag characters", "A></DDSETTINGS><X=1"},
                      {"slash", "A/B=1"},
                      {"accented letter", QString::fromUtf8("GRÖSSE=1")}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(list.AddFromNameValueLines({c.line}), EKORNameError);
  }
  // None of the refused lines left an entry behind.
  EXPECT_EQ(list.Count(), 3);
  try {
    list.StoreValue("A<B", "1");
    FAIL() << "expected an error";
  } catch (const EKORNameError& e) {
    EXPECT_EQ(e.Message(), "\"A<B\" is not a valid setting name: use letters, digits and \"_\" only.");
  }
  try {
    list.StoreValue("", "1");
    FAIL() << "expected an error";
  } catch (const EKORNameError& e) {
    EXPECT_EQ(e.Message(), "A setting needs a name.");
  }
}

TEST(SettingsList, AddAndUpdateValues) {
  TKORSettingsList base;
  base.StoreValue("A", "1");
  base.StoreValue("B", "2");
  TKORSettingsList other;
  other.StoreValue("b", "20");
  other.StoreValue("C", "30");

  TKORSettingsList updated;
  updated.Assign(base);
  // UpdateValues changes names that are already there, so B becomes 20 and C is ignored.
  updated.UpdateValues(other);
  EXPECT_EQ(updated.GetText(), "A=1;B=20");

  TKORSettingsList added;
  added.Assign(base);
  // AddValues also overwrites: B becomes 20 as before, and the unknown C is appended.
  added.AddValues(other);
  EXPECT_EQ(added.GetText(), "A=1;B=20;C=30");
}

TEST(SettingsList, XmlBlockForm) {
  TKORSettingsList list;
  EXPECT_EQ(list.SaveToXML("DDSETTINGS"), "\r\n<DDSETTINGS>\r\n</DDSETTINGS>");
  EXPECT_EQ(list.GetText(), "");

  list.StoreValue("pkconnametemplate", "PK_%table%");
  // Tags are written in capitals whatever the spelling in the list, which works because names are
  // compared without regard to case.
  EXPECT_EQ(list.SaveToXML("DDSETTINGS"),
            "\r\n<DDSETTINGS>\r\n<PKCONNAMETEMPLATE>PK_%table%</PKCONNAMETEMPLATE>\r\n</DDSETTINGS>");

  TKORSettingsList read;
  read.StoreValue("Kept", "k");
  read.StoreValue("Note", "old");
  // Loading merges: "Kept" is not in the block and survives, "Note" takes the new value under its
  // old spelling, and the unknown name is added as its tag spells it.
  read.LoadFromXML("\r\n<NOTE>a &amp; b</NOTE>\r\n<PKCONNAMETEMPLATE>PK_%table%</PKCONNAMETEMPLATE>\r\n");
  EXPECT_EQ(read.GetValue("note"), "a & b");
  EXPECT_EQ(read.GetName(1), "Note");
  EXPECT_EQ(read.GetName(2), "PKCONNAMETEMPLATE");
  EXPECT_EQ(read.GetValue("pkconnametemplate"), "PK_%table%");
  EXPECT_EQ(read.GetValue("Kept"), "k");
}

TEST(SettingsList, XmlRoundTripThroughAFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("settings.qtr");
  TKORSettingsList list;
  // Mixes raw markup, text that already looks escaped, and a character outside Latin-1. The
  // literal "&#8364;" must come back as those seven characters, while the real euro sign travels
  // through the file as a reference.
  const QString tricky = QString::fromUtf8("<x> & \"y\" &amp; &#8364; € ü\r\nline 2");
  list.StoreValue("Description", tricky);
  list.StoreValue("Flag", BoolToOneZero(true));
  list.StoreValue("Empty", "");
  // The XML escaping comes first and the byte encoding second. The other way round, the references
  // made for the file would be escaped again.
  TestSupport::WriteBytes(path, EncodeLatin1WithCharRefs(list.SaveToXML("PROJECTSETTINGS")));

  qint64 start = 0, end = 0;
  // The search yields the range of the element's content, so LoadFromXML gets the settings without
  // the enclosing tag.
  ASSERT_TRUE(XmlFindElementInFile(path, start, end, "PROJECTSETTINGS"));
  TKORSettingsList read;
  read.LoadFromXML(ReadFileRange(path, start, end));
  EXPECT_EQ(read.Count(), 3);
  EXPECT_EQ(read.GetValue("description"), tricky);
  EXPECT_TRUE(OneZeroToBool(read.GetValue("FLAG")));
  EXPECT_EQ(read.IndexOf("Empty"), 2);
}

// A list of connection parameters loses its password entry whole, in either
// form; the entries before it stay a list.
TEST(SettingsList, AParameterListLosesItsPasswordEntry) {
  struct Case {
    const char* name;
    QString in, out;
  };
  // In the text form nothing marks where a password ends, since it may hold ";" or line breaks, so
  // everything from its key onward goes: "HOST=h;PASSWORD=pw;PORT=1" leaves "HOST=h". In the
  // element form the end tag marks the end, so PORT stays. Without an end tag the rest is dropped
  // there too. The key has to begin an entry, so "A=PASSWORD=z" is left alone.
  const Case cases[] = {
      {"text, last", "HOST=h;Password=pw", "HOST=h"},
      {"text, before others: all of it may be the password's", "HOST=h;PASSWORD=pw;PORT=1", "HOST=h"},
      {"text, first", "PASSWORD=pw;HOST=h", ""},
      {"text, an empty value", "HOST=h;PASSWORD=;PORT=1", "HOST=h"},
      {"text, blanks around the key", "HOST=h; password = pw", "HOST=h"},
      {"text, one entry a line", "HOST=h\r\nPASSWORD=pw\r\nUSERNAME=u", "HOST=h"},
      {"text, after a lone line feed", "HOST=h\nPASSWORD=pw", "HOST=h"},
      {"text, other keys stay", "OLDPASSWORD=x;PASSWORD_HINT=y;A=PASSWORD=z", "OLDPASSWORD=x;PASSWORD_HINT=y;A=PASSWORD=z"},
      {"text, none", "HOST=h;PORT=1", "HOST=h;PORT=1"},
      {"elements", "\r\n<HOST>h</HOST>\r\n<Password>a&lt;/PASSWORD&gt;b</Password>\r\n<PORT>1</PORT>",
       "\r\n<HOST>h</HOST>\r\n<PORT>1</PORT>"},
      {"elements, two", "<PASSWORD>a</PASSWORD><HOST>h</HOST><PASSWORD>b</PASSWORD>", "<HOST>h</HOST>"},
      {"elements, no end tag", "<HOST>h</HOST>\n<PASSWORD>a;b\r\n<PORT>1</PORT>", "<HOST>h</HOST>"},
      {"elements, a text key inside stays", "<NOTE>x;PASSWORD=y</NOTE>", "<NOTE>x;PASSWORD=y</NOTE>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithoutPasswordEntry(c.in), c.out);
  }
  // Names match without regard to case, and "PARAMSNOTE" shows that containing the word is not
  // enough.
  EXPECT_TRUE(IsParameterListSetting(u"DBPARAMS") && IsParameterListSetting(u"redbparams"));
  EXPECT_FALSE(IsParameterListSetting(u"BeginDatabaseScript") || IsParameterListSetting(u"PARAMSNOTE"));
}

// The form a file holds leaves out every password the connection parameters
// keep, whatever it holds, and writes every other value as it stands, however
// much it looks like parameters. The list keeps its values.
TEST(SettingsList, TheStoredFormLeavesOutPasswordsOnly) {
  for (const QString& password : TestSupport::HostilePasswords()) {
    SCOPED_TRACE(password.toStdString());
    TKORSettingsList parameters;
    parameters.StoreValue("HOST", "h");
    parameters.StoreValue("PASSWORD", password);
    parameters.StoreValue("USERNAME", "u");
    TKORSettingsList list;
    // The password is placed three times: as a setting of its own, inside an XML block and inside
    // a "name=value" text. Each takes a different route out of the stored form.
    list.StoreValue("Password", password);
    list.StoreValue("DBPARAMS", parameters.SaveToXML("DBPARAMS"));
    list.StoreValue("LastParams", parameters.GetText());
    QString out;
    list.SaveStoredToXML(out, "DDSETTINGS");
    EXPECT_EQ(TestSupport::PasswordMarksIn(out.toUtf8(), password), QStringList());
    // The stored form is built beside the list, so the program can still use the password after
    // saving.
    EXPECT_EQ(list.GetValue("PASSWORD"), password);

    TKORSettingsList read;
    qsizetype position = 0;
    read.LoadFromXML(XmlReadElement("DDSETTINGS", position, out));
    EXPECT_EQ(read.IndexOf("PASSWORD"), -1);
    // USERNAME followed the password in the text form and is lost with it. The element form below
    // keeps it.
    EXPECT_EQ(read.GetValue("LASTPARAMS"), "HOST=h");
    TKORSettingsList without;
    without.StoreValue("HOST", "h");
    without.StoreValue("USERNAME", "u");
    EXPECT_EQ(read.GetValue("DBPARAMS"), without.SaveToXML("DBPARAMS"));
  }
  // These look like connection parameters but are stored under names that are not parameter lists,
  // so they have to come back unchanged, including the lone CR and the end tag of another block.
  const QStringList texts = {
      "Data Source=srv;User ID=u;Password=p;Initial Catalog=db",
      "HOST=h;PASSWORD=p;PORT=1",
      "PASSWORD=p at the start\r\nPASSWORD=p on a line\nPassword=p\r",
      "<PASSWORD>p</PASSWORD> and &lt;PASSWORD&gt; and </DDSETTINGS>",
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    TKORSettingsList list;
    list.StoreValue("BeginDatabaseScript", text);
    list.StoreValue("DESCRIPTION", text);
    QString out;
    list.SaveStoredToXML(out, "PROJECTSETTINGS");
    TKORSettingsList read;
    qsizetype position = 0;
    read.LoadFromXML(XmlReadElement("PROJECTSETTINGS", position, out));
    EXPECT_EQ(read.GetValue("BeginDatabaseScript"), text);
    EXPECT_EQ(read.GetValue("DESCRIPTION"), text);
  }
}

TEST(SettingsList, MalformedXmlGivesAClearErrorOrNothing) {
  TKORSettingsList list;
  // A tag that is not a setting name is refused, never stored and written back.
  EXPECT_THROW(list.LoadFromXML("<A B>1</A B>"), EKORNameError);
  EXPECT_THROW(list.LoadFromXML("<A/B>1</A/B>"), EKORNameError);
  EXPECT_EQ(list.Count(), 0);
  // Unclosed and truncated elements read as empty values; stray text is no tag.
  list.LoadFromXML("<A>1</A>\r\n<B>2 < 3\r\n<C>x</C");
  EXPECT_EQ(list.GetText(), "A=1;B=;C=");
  list.Clear();
  list.LoadFromXML("no tags at all < and more");
  EXPECT_EQ(list.Count(), 0);
}

// The values of a block come from one walk over its tags: the first element
// of a name gives its value, however many settings the block holds. An
// element inside a setting's element is refused rather than read again as a
// setting of its own.
TEST(SettingsList, XmlBlockReadsInOnePass) {
  QString block;
  // With this many settings, a search from the start of the block for each name would take time
  // that grows with the square of the count.
  for (int i = 0; i < 50000; ++i) XmlAppendElement(block, QStringLiteral("S%1").arg(i), QString::number(i));
  TKORSettingsList many;
  many.LoadFromXML(block);
  EXPECT_EQ(many.Count(), 50000);
  EXPECT_EQ(many.GetName(49999), "S49999");
  EXPECT_EQ(many.GetValue("s49999"), "49999");

  TKORSettingsList twice;
  twice.LoadFromXML("<A>1</A>\r\n<A>2</A>\r\n<a>3</a>\r\n<b>4</b>\r\n<C>\r\n5 &lt; 6\r\n</C>");
  // Within one block the first A wins over the later "A" and "a", the reverse of "name=value"
  // lines, where the later value counts. Line breaks around a value are trimmed.
  EXPECT_EQ(twice.GetText(), "A=1;b=;C=5 < 6");

  struct Case {
    const char* name;
    const char* text;
    const char* setting;
  };
  // The message names the outermost setting, so "deep" reports D1 and not D2.
  const Case nested[] = {
      {"child element", "<A>1</A><B><C>2</C></B>", "B"},
      {"deep", "<D1><D2><D3>x</D3></D2></D1>", "D1"},
      {"own name inside", "<E><E>x</E></E>", "E"},
  };
  for (const Case& c : nested) {
    SCOPED_TRACE(c.name);
    TKORSettingsList list;
    try {
      list.LoadFromXML(c.text);
      ADD_FAILURE() << "read";
    } catch (const EKORFormatError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("The setting \"%1\" holds an element; a setting holds text only.")
                                 .arg(QString::fromLatin1(c.setting)));
    }
  }
}

TEST(IntegersList, CommaText) {
  TIntegersList list;
  EXPECT_EQ(list.GetCommaText(), "");
  list.Add(3);
  list.Add(10);
  // Add returns the index of the new entry.
  EXPECT_EQ(list.Add(-1), 2);
  EXPECT_EQ(list.GetCommaText(), "3,10,-1");
  // Setting the text appends to what is there, and parts that are not numbers are skipped without
  // an error.
  list.SetCommaText("4,x,,5");
  EXPECT_EQ(list.GetCommaText(), "3,10,-1,4,5");
  // A lone minus, a number beyond 32 bits and "7 " with its trailing blank are all skipped, while
  // both ends of the 32-bit range are accepted.
  list.SetCommaText("-,99999999999,7 ,2147483647,-2147483648,");
  EXPECT_EQ(list.GetCommaText(), "3,10,-1,4,5,2147483647,-2147483648");
  EXPECT_EQ(list.IndexOf(4), 3);
  EXPECT_EQ(list.IndexOf(42), -1);
  EXPECT_EQ(list.Get(1), 10);
  // Seven entries become six and the rest move down, so 5 is the last valid index and 6 the first
  // refused.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Get(0), 10);
  EXPECT_THROW(list.Get(6), EKORIndexError);
  EXPECT_THROW(list.Get(-1), EKORIndexError);
  EXPECT_THROW(list.Delete(6), EKORIndexError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}
