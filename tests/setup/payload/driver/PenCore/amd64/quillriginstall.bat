@echo off
rem Installs the tablets' WinUSB package (test stand-in: the tool records its start).
dpinst.exe /S /SE /SW
