const X = ;
