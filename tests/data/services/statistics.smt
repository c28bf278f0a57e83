[#General#]
Product=IBDatabaseStatisticsService
Version=1

[#Comment#]
Line0=weekly

[General]
Database=Shop
ShutdownBefore=0
BringOnlineAfter=0
UseServiceMgr=0
ShutdownMode=0
WaitInterval=0
Option=3
WriteLogToFile=1
LogFileName=/logs/stats.log

