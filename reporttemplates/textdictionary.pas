// Text data dictionary: a report template for the report script interpreter.
// A text report: what the template prints is the report, saved by the program
// as the report's output file. SCRIPTS.txt beside this file describes the
// language and the include files.

{$I dbset.inc}
{$I repopt.inc}
{$I datadict.inc}

function Line(const Text: String): String;
begin
  // A model text keeps its line breaks (#13#10 in the include file).
  Result := StringReplace(Text, '#13#10', #10);
end;

function Pad(const Text: String; Width: Integer): String;
begin
  Result := Text;
  if Length(Result) < Width then
    Result := Result + StringOfChar(' ', Width - Length(Result));
end;

function Flags(a: Integer): String;
begin
  Result := '';
  if Attributes[a, arAttrPK] = 'Yes' then
    Result := 'PK';
  if Attributes[a, arAttrFK] = 'Yes' then begin
    if Result <> '' then
      Result := Result + ',';
    Result := Result + 'FK';
  end;
end;

procedure Heading(const Text: String; const Rule: String);
begin
  PrintLn(Text);
  PrintLn(StringOfChar(Rule, Length(Text)));
end;

var
  e, a, r, Last: Integer;
  NotNull: String;

Heading(C_REPORTNAME, '=');
PrintLn('Project:     ' + C_PROJECTNAME);
PrintLn('Target DBMS: ' + C_TARGETDBMS);
if C_PROJECTAUTHOR <> '' then
  PrintLn('Author:      ' + C_PROJECTAUTHOR);
if C_PROJECTDESCRIPTION <> '' then
  PrintLn(Line(C_PROJECTDESCRIPTION));
PrintLn('');

a := 0;
for e := 0 to arEntCount - 1 do begin
  Heading('Table ' + Entities[e, arEntName], '-');
  if Entities[e, arEntDescription] <> '' then
    PrintLn(Line(Entities[e, arEntDescription]));
  // Each entity's attributes follow one another, entities in row order.
  Last := a + StrToInt(Entities[e, arEntAttrCount]) - 1;
  while a <= Last do begin
    if Attributes[a, arAttrNotNull] = 'Yes' then
      NotNull := 'NOT NULL'
    else
      NotNull := '';
    PrintLn('  ' + Pad(Flags(a), 6) + Pad(Attributes[a, arAttrName], 30) + ' ' +
      Pad(Attributes[a, arAttrScriptDataType], 20) + ' ' + NotNull);
    Inc(a);
  end;
  PrintLn('');
end;

if arRelCount > 0 then begin
  Heading('Relationships', '-');
  for r := 0 to arRelCount - 1 do
    PrintLn('  ' + Relationships[r, arRelName] + ': ' + Relationships[r, arRelParentName] + ' -> ' +
      Relationships[r, arRelChildName]);
end;
