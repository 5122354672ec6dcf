var a: array[0..2] of String;
var i := 3;
procedure Deep(n: Integer); begin Deep(n + 1) end;
a[i - 1] := 'ok';
Print(a[2]);
Print(1 div (i - 3));
