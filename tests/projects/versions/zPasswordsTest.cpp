#include <gtest/gtest.h>

#include "zEncoding.h"
#include "zPasswords.h"

// A settings block as another program may have stored it loses its
// passwords: a PASSWORD element wherever it stands, and the password entry of
// each list of connection parameters, whichever form it has; every other
// byte stays, however much it looks like a password.
TEST(SettingsBlockWithoutPasswordsTest, OnlyThePasswordsGo) {
  struct Case {
    const char* name;
    QString in, out;
  };
  const Case cases[] = {
      {"an element", "\r\n<HOST>h</HOST>\r\n<PaSsWoRd>secret</PaSsWoRd>\r\n<PORT>1</PORT>\r\n",
       "\r\n<HOST>h</HOST>\r\n<PORT>1</PORT>\r\n"},
      {"an element without its end tag", "\r\n<HOST>h</HOST>\r\n<PASSWORD>secret\r\n<PORT>1</PORT>",
       "\r\n<HOST>h</HOST>"},
      {"elements inside a setting", "\r\n<DBPARAMS><USER>u</USER><PASSWORD>pw</PASSWORD></DBPARAMS>",
       "\r\n<DBPARAMS><USER>u</USER></DBPARAMS>"},
      {"elements kept as a setting's text",
       "\r\n<DBPARAMS>&lt;USER&gt;u&lt;/USER&gt;&#13;&#10;&lt;PASSWORD&gt;a;b&amp;lt;&lt;/PASSWORD&gt;</DBPARAMS>",
       "\r\n<DBPARAMS>&lt;USER&gt;u&lt;/USER&gt;</DBPARAMS>"},
      {"a parameter text", "\r\n<LASTPARAMS>HOST=h;PASSWORD=a&amp;b&#13;&#10;Tail;USERNAME=u</LASTPARAMS>",
       "\r\n<LASTPARAMS>HOST=h</LASTPARAMS>"},
      {"a parameter text given by references", "<REDBPARAMS>HOST=h;&#80;ASSWORD=x</REDBPARAMS>",
       "<REDBPARAMS>HOST=h</REDBPARAMS>"},
      {"user text stays",
       "\r\n<BEGINDATABASESCRIPT>HOST=h;PASSWORD=p&#13;&#10;PASSWORD=q &lt;PASSWORD&gt;r&lt;/PASSWORD&gt;"
       "</BEGINDATABASESCRIPT>\r\n<DESCRIPTION>Data Source=s;Password=p</DESCRIPTION>",
       "\r\n<BEGINDATABASESCRIPT>HOST=h;PASSWORD=p&#13;&#10;PASSWORD=q &lt;PASSWORD&gt;r&lt;/PASSWORD&gt;"
       "</BEGINDATABASESCRIPT>\r\n<DESCRIPTION>Data Source=s;Password=p</DESCRIPTION>"},
      {"a parameter text without a password", "<DBPARAMS>HOST=h;&#80;ORT=1</DBPARAMS>",
       "<DBPARAMS>HOST=h;&#80;ORT=1</DBPARAMS>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsBlockWithoutPasswords(c.in), c.out);
  }
}

// A stored version keeps every byte outside its settings blocks: the model's
// texts, and bytes of Windows-1252 that a rewrite would give as references.
TEST(SettingsBlockWithoutPasswordsTest, AVersionKeepsItsBytesOutsideItsSettings) {
  const QByteArray model =
      "<DATADICT>\r\n<DBID>testsql</DBID>\r\n<DDSETTINGS>\r\n<PASSWORD>dd</PASSWORD>\r\n<X>\x80</X>\r\n</DDSETTINGS>"
      "\r\n<ENTITIES>\r\n<ENT><NAME>T</NAME><DESC>HOST=h;PASSWORD=p \x80 &lt;PASSWORD&gt;p&lt;/PASSWORD&gt;</DESC>"
      "</ENT>\r\n</ENTITIES>\r\n</DATADICT>";
  const QByteArray version = "<VERSIONINFO><VERSIONCOMMENTS>PASSWORD=c</VERSIONCOMMENTS></VERSIONINFO>\r\n"
                             "<PROJECTSETTINGS>\r\n<DESCRIPTION>\x80</DESCRIPTION>\r\n<PASSWORD>ps</PASSWORD>\r\n"
                             "</PROJECTSETTINGS>\r\n" +
                             model + "\r\n<DIAGRAMS>PASSWORD=d</DIAGRAMS>";
  QByteArray written;
  ASSERT_TRUE(WriteVersionWithoutPasswords(version, [&](QByteArrayView bytes) {
    written += bytes;
    return true;
  }));
  QByteArray expected = version;
  expected.replace("\r\n<PASSWORD>ps</PASSWORD>", "").replace("\r\n<PASSWORD>dd</PASSWORD>", "");
  // Only the blocks that lost a password are written anew.
  expected.replace("<DESCRIPTION>\x80</DESCRIPTION>", "<DESCRIPTION>&#8364;</DESCRIPTION>")
      .replace("<X>\x80</X>", "<X>&#8364;</X>");
  EXPECT_EQ(written, expected);

  // Without a password in its settings, a version goes as it stands.
  QByteArray clean = expected;
  written.clear();
  WriteVersionWithoutPasswords(clean, [&](QByteArrayView bytes) {
    written += bytes;
    return true;
  });
  EXPECT_EQ(written, clean);
  // A write refused stops it.
  int calls = 0;
  EXPECT_FALSE(WriteVersionWithoutPasswords(version, [&](QByteArrayView) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}
