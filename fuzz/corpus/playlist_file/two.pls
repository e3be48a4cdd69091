[playlist]
NumberOfEntries=2
File1=a.mp3
Title1=A
Length1=30
File2=file://localhost/abs/b.mp3
Version=2
