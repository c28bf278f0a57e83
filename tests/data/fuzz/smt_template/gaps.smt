[Fields]
Count=99999999
Field0= spaced 
Field1=
[Dest]
CharsetName=
