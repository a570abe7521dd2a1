@echo off
rem Removes the tablets' WinUSB package (test stand-in: the tool records its start).
dpinst.exe /U PenCore.inf /S
