@ECHO OFF
PROMPT $P$G
PATH C:\DOS;C:\NET

REM start the network client and map the file server
C:\NET\NET START
C:\NET\NET USE F: \\SERVER\DOS
