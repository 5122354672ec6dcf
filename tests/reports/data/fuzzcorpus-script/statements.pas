program Seed;
{$I model.inc}
const Title = 'Model' + #13#10;
type TList = array[1..3] of Integer;
var i, j: Integer;
var list: TList;
function Sum(var l: TList): Integer;
var k: Integer;
begin
  Result := 0;
  for k := Low(l) to High(l) do Result := Result + l[k];
end;
procedure Show(s: String); forward;
procedure Show(s: String);
begin
  if Length(s) > 0 then PrintLn(s) else Print('-');
end;
for i := 1 to 3 do list[i] := i * i;
i := 0;
while i < 3 do begin Inc(i); if i = 2 then continue; Show(IntToStr(i)) end;
repeat Dec(i) until i <= 0;
case Sum(list) of 0: Show('none'); 1..13: Show('few') else Show('many') end;
case Rows[0, arName] of 'a''b': Show('quoted') end;
Show(Title + StringReplace(Rows[1, 0], #13#10, ' '));
for j := arCount downto 0 do Show(Rows[j, arName]);
