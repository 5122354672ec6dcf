// Data dictionary: a report template for the report script interpreter.
// For an HTML report it writes linked pages into the output folder (start
// page index.html); for an RTF or PDF report it writes the one HTML document
// the program converts (the output file's name with ".html" added).
// SCRIPTS.txt beside this file describes the language and the include files.

{$I dbset.inc}
{$I repopt.inc}
{$I datadict.inc}

const
  PAGE_INDEX = 'index.html';
  PAGE_DIAGRAM = 'erdiagram.html';
  PAGE_ENTITIES = 'entl.html';
  PAGE_ENTITY = 'entd.html';
  PAGE_ATTRIBUTES = 'attrl.html';
  PAGE_ATTRIBUTE = 'attrd.html';
  PAGE_RELATIONSHIPS = 'rell.html';
  PAGE_RELATIONSHIP = 'reld.html';
  PAGE_DOMAINS = 'doml.html';
  PAGE_DOMAIN = 'domd.html';
  PAGE_PROCEDURES = 'procl.html';
  PAGE_PROCEDURE = 'procd.html';
  PAGE_VIEWS = 'viewl.html';
  PAGE_VIEW = 'viewd.html';
  PAGE_SEQUENCES = 'seql.html';
  PAGE_SEQUENCE = 'seqd.html';
  // Room for the sort keys of the largest list (a table's relationships to
  // itself are listed twice).
  MaxRows = arEntCount + arAttrCount + 2 * arRelCount + arDomCount + arProcCount + arViewCount + arSeqCount +
    arIdxCount + arTrgCount + arConCount + 1;

type
  TRowKeys = array[0..MaxRows] of String;
  TRowOrder = array[0..MaxRows] of Integer;

var
  SingleDocument: Boolean;  // RTF and PDF: one document, no pages
  Document: String;         // the one document, or the page being written
  PageName: String;
  // The entities' IDs by row (rows are in ID order), and per entity row the
  // first of its relationship rows and of its key pairs; NextRel and NextFK
  // chain the rest.
  EntIDs: array[0..arEntCount] of Integer;
  FirstRel: array[0..arEntCount] of Integer;
  NextRel: array[0..arRelCount, 0..1] of Integer;
  FirstFK: array[0..arEntCount] of Integer;
  NextFK: array[0..arFKCount] of Integer;
  // The first attribute row of each entity row.
  FirstAttr: array[0..arEntCount] of Integer;
  // Per entity row the first of its index, trigger and constraint rows; the
  // Next arrays chain the rest in model order.
  FirstIdx: array[0..arEntCount] of Integer;
  NextIdx: array[0..arIdxCount] of Integer;
  FirstTrg: array[0..arEntCount] of Integer;
  NextTrg: array[0..arTrgCount] of Integer;
  FirstCon: array[0..arEntCount] of Integer;
  NextCon: array[0..arConCount] of Integer;
  // Per relationship row its first key pair row and the row after its last.
  FirstPair: array[0..arRelCount] of Integer;
  PairEnd: array[0..arRelCount] of Integer;
  // A list's order: rows sorted by name when the report sorts objects.
  Keys: TRowKeys;
  Order: TRowOrder;
  Merged: TRowOrder;
  // The same for the objects of one entity within its details.
  SubKeys: TRowKeys;
  SubRows: TRowOrder;
  SubOrder: TRowOrder;

// ---- Texts ----------------------------------------------------------------------

function IsOn(const Flag: String): Boolean;
begin
  Result := Flag = '1';
end;

// Model text as HTML: escaped, its line breaks (#13#10 in the include file) kept.
function Html(const Text: String): String;
begin
  Result := StringReplace(HtmlEncode(Text), '#13#10', '<br>');
end;

// Code as HTML: escaped, line breaks and indentation kept.
function Code(const Text: String): String;
begin
  if Text = '' then
    Result := ''
  else
    Result := '<pre>' + StringReplace(HtmlEncode(Text), '#13#10', #10) + '</pre>';
end;

// The anchor of an object. Pages use the object's name, as the diagram's
// image map does; the one document keeps the kinds apart.
function Anchor(const Kind, Name: String): String;
begin
  if SingleDocument then
    Result := Kind + '-' + Name
  else
    Result := Name;
end;

function Link(const Page, Kind, Name, Text: String): String;
begin
  if not IsOn(C_REPORTUSELINKS) then
    Result := Html(Text)
  else if SingleDocument then
    Result := '<a href="#' + UrlEncode(Anchor(Kind, Name)) + '">' + Html(Text) + '</a>'
  else
    Result := '<a href="' + Page + '#' + UrlEncode(Name) + '">' + Html(Text) + '</a>';
end;

function Target(const Kind, Name: String): String;
begin
  Result := '<a name="' + HtmlEncode(Anchor(Kind, Name)) + '"></a>';
end;

// ---- Pages ----------------------------------------------------------------------

procedure MenuItem(const Flag, Page, Caption: String);
begin
  if IsOn(Flag) then
    Document := Document + '<li><a href="' + Page + '">' + Caption + '</a></li>' + #10;
end;

procedure BeginPage(const Page, Title: String);
begin
  if SingleDocument then begin
    Document := Document + '<h1>' + Title + '</h1>' + #10;
    exit;
  end;
  PageName := Page;
  Document := '<!DOCTYPE html>' + #10 + '<html>' + #10 + '<head>' + #10 +
    '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">' + #10 +
    '<title>' + Html(C_REPORTNAME) + ' - ' + Title + '</title>' + #10;
  if C_REPORTSTYLESHEET <> '' then
    Document := Document + '<link rel="stylesheet" type="text/css" href="' + HtmlEncode(C_REPORTSTYLESHEET) + '">' + #10;
  Document := Document + '</head>' + #10 + '<body>' + #10 +
    '<div class="top">' + Html(C_REPORTNAME) + '</div>' + #10 + '<ul id="menu">' + #10 +
    '<li><a href="' + PAGE_INDEX + '">Project details</a></li>' + #10;
  // No image (no diagram of that name, or its size was not confirmed): no page.
  if C_REPORTDIAGRAMIMAGEFILE <> '' then
    MenuItem(C_REPORTERDIAGRAM, PAGE_DIAGRAM, 'ER diagram');
  MenuItem(C_REPORTENTITIESLIST, PAGE_ENTITIES, 'Entities');
  MenuItem(C_REPORTATTRIBUTESLIST, PAGE_ATTRIBUTES, 'Attributes');
  MenuItem(C_REPORTRELATIONSHIPSLIST, PAGE_RELATIONSHIPS, 'Relationships');
  MenuItem(C_REPORTDOMAINSLIST, PAGE_DOMAINS, 'Domains');
  MenuItem(C_REPORTVIEWSLIST, PAGE_VIEWS, 'Views');
  MenuItem(C_REPORTPROCEDURESLIST, PAGE_PROCEDURES, 'Procedures');
  MenuItem(C_REPORTSEQUENCESLIST, PAGE_SEQUENCES, 'Sequences');
  Document := Document + '</ul>' + #10 + '<h1>' + Title + '</h1>' + #10;
end;

procedure EndPage;
begin
  if SingleDocument then
    exit;
  Document := Document + '</body>' + #10 + '</html>' + #10;
  SaveStringToFile(PageName, Document);
  Document := '';
end;

procedure BeginTable(const Headers: String);
var
  i: Integer;
begin
  Document := Document + '<table class="detailstable" border="1" cellspacing="0" cellpadding="2">' + #10 + '<tr>';
  for i := 0 to CountItems(Headers) - 1 do
    Document := Document + '<th class="fieldname">' + GetStringItem(Headers, i) + '</th>';
  Document := Document + '</tr>' + #10;
end;

procedure EndTable;
begin
  Document := Document + '</table>' + #10;
end;

// A row of two cells: a caption and HTML.
procedure Field(const Caption, Value: String);
begin
  Document := Document + '<tr><td class="fieldname">' + Caption + '</td><td class="fielddata">' + Value +
    '</td></tr>' + #10;
end;

procedure Details(const Kind, Name, Title: String);
begin
  Document := Document + Target(Kind, Name) + #10 + '<h2 class="objectname">' + Title + ': ' + Html(Name) + '</h2>' + #10 +
    '<table class="detailstable" border="1" cellspacing="0" cellpadding="2">' + #10;
end;

// ---- Order --------------------------------------------------------------------

// Order[0..Count-1] := the rows 0..Count-1, by Keys when the report sorts
// objects (a stable merge sort, rows of equal keys in model order).
procedure SortRows(Count: Integer; var Keys: TRowKeys; var Order: TRowOrder);
var
  Width, Left, Middle, Right, i, j, k: Integer;
begin
  for i := 0 to Count - 1 do
    Order[i] := i;
  if not IsOn(C_REPORTSORTOBJECTS) then
    exit;
  for i := 0 to Count - 1 do
    Keys[i] := LowerCase(Keys[i]);
  Width := 1;
  while Width < Count do begin
    Left := 0;
    while Left < Count do begin
      Middle := Min(Left + Width, Count);
      Right := Min(Left + 2 * Width, Count);
      i := Left;
      j := Middle;
      k := Left;
      while k < Right do begin
        if (i < Middle) and ((j >= Right) or (Keys[Order[i]] <= Keys[Order[j]])) then begin
          Merged[k] := Order[i];
          Inc(i);
        end else begin
          Merged[k] := Order[j];
          Inc(j);
        end;
        Inc(k);
      end;
      Left := Right;
    end;
    for i := 0 to Count - 1 do
      Order[i] := Merged[i];
    Width := Width * 2;
  end;
end;

procedure MakeOrder(Count: Integer);
begin
  SortRows(Count, Keys, Order);
end;

// SubOrder over the SubCount rows in SubRows, by SubKeys.
procedure MakeSubOrder(SubCount: Integer);
begin
  SortRows(SubCount, SubKeys, SubOrder);
end;

// ---- Indexes of the model ------------------------------------------------------

// The row of the entity with the ID (rows are in ID order); -1 for none.
function EntityRow(ID: Integer): Integer;
var
  Low, High, Middle: Integer;
begin
  Result := -1;
  Low := 0;
  High := arEntCount - 1;
  while Low <= High do begin
    Middle := (Low + High) div 2;
    if EntIDs[Middle] = ID then begin
      Result := Middle;
      exit;
    end;
    if EntIDs[Middle] < ID then
      Low := Middle + 1
    else
      High := Middle - 1;
  end;
end;

procedure IndexModel;
var
  i, Row, Side, Attr: Integer;
begin
  Attr := 0;
  for i := 0 to arEntCount - 1 do begin
    EntIDs[i] := StrToInt(Entities[i, arEntID]);
    FirstRel[i] := -1;
    FirstFK[i] := -1;
    FirstAttr[i] := Attr;
    Attr := Attr + StrToInt(Entities[i, arEntAttrCount]);
  end;
  // Chained from the last, so each chain runs in model order.
  for i := arRelCount - 1 downto 0 do
    for Side := 0 to 1 do begin
      if Side = 0 then
        Row := EntityRow(StrToIntDef(Relationships[i, arRelParentID], -1))
      else
        Row := EntityRow(StrToIntDef(Relationships[i, arRelChildID], -1));
      NextRel[i, Side] := -1;
      if Row >= 0 then begin
        NextRel[i, Side] := FirstRel[Row];
        FirstRel[Row] := i * 2 + Side;
      end;
    end;
  for i := arFKCount - 1 downto 0 do begin
    Row := EntityRow(StrToIntDef(ForeignKeys[i, arFKChildEntID], -1));
    NextFK[i] := -1;
    if Row >= 0 then begin
      NextFK[i] := FirstFK[Row];
      FirstFK[Row] := i;
    end;
  end;
  for i := 0 to arEntCount - 1 do begin
    FirstIdx[i] := -1;
    FirstTrg[i] := -1;
    FirstCon[i] := -1;
  end;
  for i := arIdxCount - 1 downto 0 do begin
    Row := EntityRow(StrToIntDef(Indexes[i, arIdxEntID], -1));
    NextIdx[i] := -1;
    if Row >= 0 then begin
      NextIdx[i] := FirstIdx[Row];
      FirstIdx[Row] := i;
    end;
  end;
  for i := arTrgCount - 1 downto 0 do begin
    Row := EntityRow(StrToIntDef(Triggers[i, arTrgEntID], -1));
    NextTrg[i] := -1;
    if Row >= 0 then begin
      NextTrg[i] := FirstTrg[Row];
      FirstTrg[Row] := i;
    end;
  end;
  for i := arConCount - 1 downto 0 do begin
    Row := EntityRow(StrToIntDef(Constraints[i, arConEntID], -1));
    NextCon[i] := -1;
    if Row >= 0 then begin
      NextCon[i] := FirstCon[Row];
      FirstCon[Row] := i;
    end;
  end;
  // The key pairs follow the relationships' order.
  Row := 0;
  for i := 0 to arRelCount - 1 do begin
    FirstPair[i] := Row;
    while (Row < arFKCount) and (ForeignKeys[Row, arFKRelID] = Relationships[i, arRelID]) do
      Inc(Row);
    PairEnd[i] := Row;
  end;
end;

// The parent key columns a foreign key column of the entity row refers to.
function RefersTo(EntRow: Integer; const AttrID: String): String;
var
  k: Integer;
begin
  Result := '';
  k := FirstFK[EntRow];
  while k >= 0 do begin
    if ForeignKeys[k, arFKChildAttrID] = AttrID then begin
      if Result <> '' then
        Result := Result + ', ';
      Result := Result + Link(PAGE_ENTITY, 'ent', ForeignKeys[k, arFKParentEntName], ForeignKeys[k, arFKParentEntName]) +
        '.' + Html(ForeignKeys[k, arFKParentAttrName]);
    end;
    k := NextFK[k];
  end;
end;

function CardinalityText(const Value: String): String;
begin
  case Value of
    '0': Result := 'Zero, one or more';
    '1': Result := 'One or more';
    '2': Result := 'Zero or one';
    '3': Result := 'Exactly';
  else
    Result := 'Zero, one or more';
  end;
end;

function RelationshipTypeText(const Value: String): String;
begin
  case Value of
    '0': Result := 'Identifying';
    '1': Result := 'Non-identifying';
  else
    Result := 'Non-identifying, optional';
  end;
end;

function RuleText(const Value: String): String;
begin
  case Value of
    '1': Result := 'Restrict';
    '2': Result := 'Cascade';
    '3': Result := 'Set null';
    '4': Result := 'Set default';
  else
    Result := 'No action';
  end;
end;

// ---- Sections -------------------------------------------------------------------

procedure ProjectPage;
begin
  BeginPage(PAGE_INDEX, 'Project details');
  Document := Document + '<table class="detailstable" border="1" cellspacing="0" cellpadding="2">' + #10;
  Field('Project name', Html(C_PROJECTNAME));
  Field('Description', Html(C_PROJECTDESCRIPTION));
  Field('Author', Html(C_PROJECTAUTHOR));
  Field('Copyright', Html(C_PROJECTCOPYRIGHT));
  Field('Target DBMS', Html(C_TARGETDBMS));
  Field('Created', Html(C_PROJECTCREATED));
  Field('Modified', Html(C_PROJECTMODIFIED));
  Field('Entities', IntToStr(arEntCount));
  Field('Relationships', IntToStr(arRelCount));
  EndTable;
  EndPage;
end;

procedure DiagramPage;
var
  Map: String;
begin
  if not IsOn(C_REPORTERDIAGRAM) or (C_REPORTDIAGRAMIMAGEFILE = '') then
    exit;
  BeginPage(PAGE_DIAGRAM, 'ER diagram: ' + Html(C_REPORTDIAGRAMNAME));
  Map := C_REPORTIMAGEMAP;
  Map := StringReplace(Map, '<entfile>', PAGE_ENTITY);
  Map := StringReplace(Map, '<relfile>', PAGE_RELATIONSHIP);
  Document := Document + '<img src="' + HtmlEncode(C_REPORTDIAGRAMIMAGEFILE) + '" width="' + C_REPORTDIAGRAMIMAGEWIDTH +
    '" height="' + C_REPORTDIAGRAMIMAGEHEIGHT + '" border="0"';
  if Map <> '' then
    Document := Document + ' usemap="#QUINTOR_MAP"';
  Document := Document + ' alt="' + HtmlEncode(C_REPORTDIAGRAMNAME) + '">' + #10 + Map + #10;
  EndPage;
end;

procedure EntitiesList;
var
  i, e: Integer;
begin
  if not IsOn(C_REPORTENTITIESLIST) then
    exit;
  BeginPage(PAGE_ENTITIES, 'List of entities');
  for i := 0 to arEntCount - 1 do
    Keys[i] := Entities[i, arEntName];
  MakeOrder(arEntCount);
  BeginTable('Name,Description');
  for i := 0 to arEntCount - 1 do begin
    e := Order[i];
    Document := Document + '<tr><td>' + Link(PAGE_ENTITY, 'ent', Entities[e, arEntName], Entities[e, arEntName]) +
      '</td><td>' + Html(Entities[e, arEntDescription]) + '</td></tr>' + #10;
  end;
  EndTable;
  EndPage;
end;

procedure EntityColumns(e: Integer);
var
  a, Last: Integer;
begin
  BeginTable('Name,Data type,PK,FK,Not null,Default,Refers to,Description');
  Last := FirstAttr[e] + StrToInt(Entities[e, arEntAttrCount]) - 1;
  for a := FirstAttr[e] to Last do
    Document := Document + '<tr><td>' +
      Link(PAGE_ATTRIBUTE, 'attr', Attributes[a, arAttrEntName] + '.' + Attributes[a, arAttrName], Attributes[a, arAttrName]) +
      '</td><td>' + Html(Attributes[a, arAttrScriptDataType]) + '</td><td>' + Attributes[a, arAttrPK] + '</td><td>' +
      Attributes[a, arAttrFK] + '</td><td>' + Attributes[a, arAttrNotNull] + '</td><td>' +
      Html(Attributes[a, arAttrDefaultValue]) + '</td><td>' + RefersTo(e, Attributes[a, arAttrID]) + '</td><td>' +
      Html(Attributes[a, arAttrDescription]) + '</td></tr>' + #10;
  EndTable;
end;

// The entity's indexes, triggers, constraints and relationships: each table
// sorted by name when the report sorts objects.
procedure EntityIndexes(e: Integer);
var
  k, n, i: Integer;
begin
  n := 0;
  k := FirstIdx[e];
  while k >= 0 do begin
    SubRows[n] := k;
    SubKeys[n] := Indexes[k, arIdxName];
    Inc(n);
    k := NextIdx[k];
  end;
  if n = 0 then
    exit;
  MakeSubOrder(n);
  Document := Document + '<h3>Indexes</h3>' + #10;
  BeginTable('Name,Columns,Type,Options');
  for i := 0 to n - 1 do begin
    k := SubRows[SubOrder[i]];
    Document := Document + '<tr><td>' + Html(Indexes[k, arIdxName]) + '</td><td>' + Html(Indexes[k, arIdxAttributes]) +
      '</td><td>' + Html(Indexes[k, arIdxType]) + '</td><td>' + Html(Indexes[k, arIdxOptions]) + '</td></tr>' + #10;
  end;
  EndTable;
end;

procedure EntityTriggers(e: Integer);
var
  k, n, i: Integer;
begin
  n := 0;
  k := FirstTrg[e];
  while k >= 0 do begin
    SubRows[n] := k;
    SubKeys[n] := Triggers[k, arTrgName];
    Inc(n);
    k := NextTrg[k];
  end;
  MakeSubOrder(n);
  for i := 0 to n - 1 do begin
    k := SubRows[SubOrder[i]];
    Document := Document + '<h3>Trigger ' + Html(Triggers[k, arTrgName]) + '</h3>' + #10 + Html(Triggers[k, arTrgDescription]) +
      Code(Triggers[k, arTrgCode]) + #10;
  end;
end;

procedure EntityConstraints(e: Integer);
var
  k, n, i: Integer;
begin
  n := 0;
  k := FirstCon[e];
  while k >= 0 do begin
    if IsOn(C_REPORTALLCONSTRAINTS) or (IsOn(C_REPORTTABLECONSTRAINTS) and (Constraints[k, arConLevel] = 'Table Constraint')) then begin
      SubRows[n] := k;
      SubKeys[n] := Constraints[k, arConName];
      Inc(n);
    end;
    k := NextCon[k];
  end;
  if n = 0 then
    exit;
  MakeSubOrder(n);
  Document := Document + '<h3>Constraints</h3>' + #10;
  BeginTable('Name,Type,Columns,Value');
  for i := 0 to n - 1 do begin
    k := SubRows[SubOrder[i]];
    Document := Document + '<tr><td>' + Html(Constraints[k, arConName]) + '</td><td>' + Html(Constraints[k, arConType]) +
      '</td><td>' + Html(Constraints[k, arConAttributes]) + '</td><td>' + Html(Constraints[k, arConValue]) + '</td></tr>' + #10;
  end;
  EndTable;
end;

procedure EntityRelationships(e: Integer);
var
  k, n, i, r: Integer;
begin
  n := 0;
  k := FirstRel[e];
  while k >= 0 do begin
    r := k div 2;
    SubRows[n] := r;
    SubKeys[n] := Relationships[r, arRelName];
    Inc(n);
    k := NextRel[r, k mod 2];
  end;
  if n = 0 then
    exit;
  MakeSubOrder(n);
  Document := Document + '<h3>Relationships</h3>' + #10;
  BeginTable('Name,Parent,Child');
  for i := 0 to n - 1 do begin
    r := SubRows[SubOrder[i]];
    Document := Document + '<tr><td>' + Link(PAGE_RELATIONSHIP, 'rel', Relationships[r, arRelName], Relationships[r, arRelName]) +
      '</td><td>' + Link(PAGE_ENTITY, 'ent', Relationships[r, arRelParentName], Relationships[r, arRelParentName]) +
      '</td><td>' + Link(PAGE_ENTITY, 'ent', Relationships[r, arRelChildName], Relationships[r, arRelChildName]) +
      '</td></tr>' + #10;
  end;
  EndTable;
end;

procedure EntityDetails;
var
  i, e: Integer;
begin
  if not IsOn(C_REPORTENTITYDETAILS) then
    exit;
  BeginPage(PAGE_ENTITY, 'Entity details');
  for i := 0 to arEntCount - 1 do
    Keys[i] := Entities[i, arEntName];
  MakeOrder(arEntCount);
  for i := 0 to arEntCount - 1 do begin
    e := Order[i];
    Details('ent', Entities[e, arEntName], 'Entity');
    Field('Description', Html(Entities[e, arEntDescription]));
    Field('Abbreviation', Html(Entities[e, arEntAbbreviation]));
    Field('Primary key', Html(Entities[e, arEntPKAttributes]));
    Field('Primary key constraint', Html(Entities[e, arEntPKConstraintName]));
    if Entities[e, arEntTableOptions] <> '' then
      Field('Table options', Html(Entities[e, arEntTableOptions]));
    EndTable;
    EntityColumns(e);
    if IsOn(C_REPORTINDEXES) then
      EntityIndexes(e);
    if IsOn(C_REPORTTRIGGERS) then
      EntityTriggers(e);
    if IsOn(C_REPORTTABLECONSTRAINTS) or IsOn(C_REPORTALLCONSTRAINTS) then
      EntityConstraints(e);
    EntityRelationships(e);
  end;
  EndPage;
end;

procedure AttributesList;
var
  i, a: Integer;
begin
  if not IsOn(C_REPORTATTRIBUTESLIST) then
    exit;
  BeginPage(PAGE_ATTRIBUTES, 'List of attributes');
  for i := 0 to arAttrCount - 1 do
    Keys[i] := Attributes[i, arAttrName];
  MakeOrder(arAttrCount);
  BeginTable('Name,Entity,Data type,Description');
  for i := 0 to arAttrCount - 1 do begin
    a := Order[i];
    Document := Document + '<tr><td>' +
      Link(PAGE_ATTRIBUTE, 'attr', Attributes[a, arAttrEntName] + '.' + Attributes[a, arAttrName], Attributes[a, arAttrName]) +
      '</td><td>' + Link(PAGE_ENTITY, 'ent', Attributes[a, arAttrEntName], Attributes[a, arAttrEntName]) + '</td><td>' +
      Html(Attributes[a, arAttrScriptDataType]) + '</td><td>' + Html(Attributes[a, arAttrDescription]) + '</td></tr>' + #10;
  end;
  EndTable;
  EndPage;
end;

procedure AttributeDetails;
var
  i, e, a: Integer;
begin
  if not IsOn(C_REPORTATTRIBUTEDETAILS) then
    exit;
  BeginPage(PAGE_ATTRIBUTE, 'Attribute details');
  // Table by table, or all by name when the report sorts objects.
  for i := 0 to arAttrCount - 1 do
    Keys[i] := Attributes[i, arAttrName];
  MakeOrder(arAttrCount);
  for i := 0 to arAttrCount - 1 do begin
    a := Order[i];
    e := EntityRow(StrToIntDef(Attributes[a, arAttrEntID], -1));
    Details('attr', Attributes[a, arAttrEntName] + '.' + Attributes[a, arAttrName], 'Attribute');
    Field('Entity', Link(PAGE_ENTITY, 'ent', Attributes[a, arAttrEntName], Attributes[a, arAttrEntName]));
    Field('Description', Html(Attributes[a, arAttrDescription]));
    Field('Primary key', Attributes[a, arAttrPK]);
    if e >= 0 then
      Field('Refers to', RefersTo(e, Attributes[a, arAttrID]))
    else
      Field('Refers to', '');
    Field('Data type', Html(Attributes[a, arAttrDataType]));
    Field('Script data type', Html(Attributes[a, arAttrScriptDataType]));
    Field('Domain', Html(Attributes[a, arAttrDomainName]));
    Field('Not null', Attributes[a, arAttrNotNull]);
    Field('Check', Html(Attributes[a, arAttrCheckConstraint]));
    Field('Default', Html(Attributes[a, arAttrDefaultValue]));
    EndTable;
  end;
  EndPage;
end;

procedure RelationshipsList;
var
  i, r: Integer;
begin
  if not IsOn(C_REPORTRELATIONSHIPSLIST) then
    exit;
  BeginPage(PAGE_RELATIONSHIPS, 'List of relationships');
  for i := 0 to arRelCount - 1 do
    Keys[i] := Relationships[i, arRelName];
  MakeOrder(arRelCount);
  BeginTable('Name,Parent,Child,Type');
  for i := 0 to arRelCount - 1 do begin
    r := Order[i];
    Document := Document + '<tr><td>' + Link(PAGE_RELATIONSHIP, 'rel', Relationships[r, arRelName], Relationships[r, arRelName]) +
      '</td><td>' + Link(PAGE_ENTITY, 'ent', Relationships[r, arRelParentName], Relationships[r, arRelParentName]) +
      '</td><td>' + Link(PAGE_ENTITY, 'ent', Relationships[r, arRelChildName], Relationships[r, arRelChildName]) +
      '</td><td>' + RelationshipTypeText(Relationships[r, arRelType]) + '</td></tr>' + #10;
  end;
  EndTable;
  EndPage;
end;

procedure RelationshipDetails;
var
  i, r, k: Integer;
  Pairs: String;
begin
  if not IsOn(C_REPORTRELATIONSHIPDETAILS) then
    exit;
  BeginPage(PAGE_RELATIONSHIP, 'Relationship details');
  for i := 0 to arRelCount - 1 do
    Keys[i] := Relationships[i, arRelName];
  MakeOrder(arRelCount);
  for i := 0 to arRelCount - 1 do begin
    r := Order[i];
    Pairs := '';
    for k := FirstPair[r] to PairEnd[r] - 1 do begin
      if Pairs <> '' then
        Pairs := Pairs + '<br>';
      Pairs := Pairs + Html(ForeignKeys[k, arFKParentAttrName]) + ' = ' + Html(ForeignKeys[k, arFKChildAttrName]);
    end;
    Details('rel', Relationships[r, arRelName], 'Relationship');
    Field('Description', Html(Relationships[r, arRelDescription]));
    Field('Parent', Link(PAGE_ENTITY, 'ent', Relationships[r, arRelParentName], Relationships[r, arRelParentName]));
    Field('Child', Link(PAGE_ENTITY, 'ent', Relationships[r, arRelChildName], Relationships[r, arRelChildName]));
    Field('Type', RelationshipTypeText(Relationships[r, arRelType]));
    Field('Cardinality', CardinalityText(Relationships[r, arRelCardinality]));
    Field('Mandatory parent', Relationships[r, arRelMandatoryParent]);
    Field('Parent phrase', Html(Relationships[r, arRelParentPhrase]));
    Field('Child phrase', Html(Relationships[r, arRelChildPhrase]));
    Field('Key columns', Pairs);
    Field('Foreign key constraint', Html(Relationships[r, arRelFKConstraintName]));
    Field('On update', RuleText(Relationships[r, arRelUpdateRule]));
    Field('On delete', RuleText(Relationships[r, arRelDeleteRule]));
    EndTable;
  end;
  EndPage;
end;

procedure DomainPages;
var
  i, d: Integer;
begin
  for i := 0 to arDomCount - 1 do
    Keys[i] := Domains[i, arDomName];
  MakeOrder(arDomCount);
  if IsOn(C_REPORTDOMAINSLIST) then begin
    BeginPage(PAGE_DOMAINS, 'List of domains');
    BeginTable('Name,Data type,Description');
    for i := 0 to arDomCount - 1 do begin
      d := Order[i];
      Document := Document + '<tr><td>' + Link(PAGE_DOMAIN, 'dom', Domains[d, arDomName], Domains[d, arDomName]) + '</td><td>' +
        Html(Domains[d, arDomScriptDataType]) + '</td><td>' + Html(Domains[d, arDomDescription]) + '</td></tr>' + #10;
    end;
    EndTable;
    EndPage;
  end;
  if IsOn(C_REPORTDOMAINDETAILS) then begin
    BeginPage(PAGE_DOMAIN, 'Domain details');
    for i := 0 to arDomCount - 1 do begin
      d := Order[i];
      Details('dom', Domains[d, arDomName], 'Domain');
      Field('Description', Html(Domains[d, arDomDescription]));
      Field('Data type', Html(Domains[d, arDomScriptDataType]));
      Field('Check', Html(Domains[d, arDomCheckConstraint]));
      Field('Default', Html(Domains[d, arDomDefaultValue]));
      EndTable;
    end;
    EndPage;
  end;
end;

// Procedures and views: a list and their code.
procedure CodePages(IsView: Boolean);
var
  i, r, Count: Integer;
  Kind, Caption, ListPage, DetailPage, Flag, DetailFlag: String;
begin
  if IsView then begin
    Count := arViewCount;
    Kind := 'view';
    Caption := 'View';
    ListPage := PAGE_VIEWS;
    DetailPage := PAGE_VIEW;
    Flag := C_REPORTVIEWSLIST;
    DetailFlag := C_REPORTVIEWDETAILS;
    for i := 0 to Count - 1 do
      Keys[i] := Views[i, arViewName];
  end else begin
    Count := arProcCount;
    Kind := 'proc';
    Caption := 'Procedure';
    ListPage := PAGE_PROCEDURES;
    DetailPage := PAGE_PROCEDURE;
    Flag := C_REPORTPROCEDURESLIST;
    DetailFlag := C_REPORTPROCEDUREDETAILS;
    for i := 0 to Count - 1 do
      Keys[i] := Procedures[i, arProcName];
  end;
  MakeOrder(Count);
  if IsOn(Flag) then begin
    BeginPage(ListPage, 'List of ' + LowerCase(Caption) + 's');
    BeginTable('Name,Description');
    for i := 0 to Count - 1 do begin
      r := Order[i];
      if IsView then
        Document := Document + '<tr><td>' + Link(DetailPage, Kind, Views[r, arViewName], Views[r, arViewName]) + '</td><td>' +
          Html(Views[r, arViewDescription]) + '</td></tr>' + #10
      else
        Document := Document + '<tr><td>' + Link(DetailPage, Kind, Procedures[r, arProcName], Procedures[r, arProcName]) +
          '</td><td>' + Html(Procedures[r, arProcDescription]) + '</td></tr>' + #10;
    end;
    EndTable;
    EndPage;
  end;
  if IsOn(DetailFlag) then begin
    BeginPage(DetailPage, Caption + ' details');
    for i := 0 to Count - 1 do begin
      r := Order[i];
      if IsView then begin
        Details(Kind, Views[r, arViewName], Caption);
        Field('Description', Html(Views[r, arViewDescription]));
        Field('Code', Code(Views[r, arViewCode]));
      end else begin
        Details(Kind, Procedures[r, arProcName], Caption);
        Field('Description', Html(Procedures[r, arProcDescription]));
        Field('Code', Code(Procedures[r, arProcCode]));
      end;
      EndTable;
    end;
    EndPage;
  end;
end;

procedure SequencePages;
var
  i, s: Integer;
begin
  for i := 0 to arSeqCount - 1 do
    Keys[i] := Sequences[i, arSeqName];
  MakeOrder(arSeqCount);
  if IsOn(C_REPORTSEQUENCESLIST) then begin
    BeginPage(PAGE_SEQUENCES, 'List of sequences');
    BeginTable('Name,Description');
    for i := 0 to arSeqCount - 1 do begin
      s := Order[i];
      Document := Document + '<tr><td>' + Link(PAGE_SEQUENCE, 'seq', Sequences[s, arSeqName], Sequences[s, arSeqName]) +
        '</td><td>' + Html(Sequences[s, arSeqDescription]) + '</td></tr>' + #10;
    end;
    EndTable;
    EndPage;
  end;
  if IsOn(C_REPORTSEQUENCEDETAILS) then begin
    BeginPage(PAGE_SEQUENCE, 'Sequence details');
    for i := 0 to arSeqCount - 1 do begin
      s := Order[i];
      Details('seq', Sequences[s, arSeqName], 'Sequence');
      Field('Description', Html(Sequences[s, arSeqDescription]));
      Field('Start', Html(Sequences[s, arSeqSeed]));
      Field('Increment', Html(Sequences[s, arSeqIncrement]));
      Field('Minimum', Html(Sequences[s, arSeqMin]));
      Field('Maximum', Html(Sequences[s, arSeqMax]));
      Field('Cache', Html(Sequences[s, arSeqCache]));
      Field('Cycle', Html(Sequences[s, arSeqCycle]));
      Field('Order', Html(Sequences[s, arSeqOrder]));
      EndTable;
    end;
    EndPage;
  end;
end;

// ---- The report -----------------------------------------------------------------

SingleDocument := C_REPORTTYPE <> 'HTML';
if SingleDocument then
  Document := '<!DOCTYPE html>' + #10 + '<html>' + #10 + '<head>' + #10 +
    '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">' + #10 + '<title>' + Html(C_REPORTNAME) +
    '</title>' + #10 + '</head>' + #10 + '<body>' + #10;
IndexModel;
ProjectPage;
DiagramPage;
EntitiesList;
EntityDetails;
AttributesList;
AttributeDetails;
RelationshipsList;
RelationshipDetails;
DomainPages;
CodePages(true);
CodePages(false);
SequencePages;
if SingleDocument then begin
  Document := Document + '</body>' + #10 + '</html>' + #10;
  SaveStringToFile(ExtractFileName(C_REPORTOUTPUTFILE) + '.html', Document);
end;
