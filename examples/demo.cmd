@rem SPDX-License-Identifier: MIT
@echo off
rem Runs the documented pipeline on the first example, examples\customers, and shows the
rem listing: Kavzuno7 mode 1 on the format file, mode 2 on the data file, Kavrile7 in
rem mode P, Kavzuno7 mode 3 on its output. Run it in cmd.exe from the unpacked zip, where
rem it sits beside the programs:
rem
rem   demo.cmd [folder]
rem
rem Every step's file goes to the folder, demo-output beside this file unless another one
rem is given; the examples stay as they are. Exits with status 1 when a step fails,
rem after showing what the failed step wrote.
setlocal

set "here=%~dp0"
set "example=%here%examples\customers"
set "out=%~1"
if "%out%"=="" set "out=%here%demo-output"

rem The examples are code page 932 whatever the environment says.
set "KAV_CODEPAGE="

rem The console's code page, to put back at the end: what follows the colon in what chcp
rem says ("Active code page: 437", "Aktive Codepage: 850."), when it is a number other
rem than 0 (what a console that is not there gives).
set "console_cp="
for /f "tokens=2 delims=:" %%c in ('chcp') do set "console_cp=%%c"
if defined console_cp set "console_cp=%console_cp: =%"
if defined console_cp set "console_cp=%console_cp:.=%"
set "number="
if defined console_cp set /a number=%console_cp% >nul 2>&1
if not "%number%"=="%console_cp%" set "console_cp="
if "%console_cp%"=="0" set "console_cp="

rem Kavrile7 keeps its work file in the current folder: the output folder.
if not exist "%out%\" mkdir "%out%"
if not exist "%out%\" goto no_folder
pushd "%out%"
del /q format-fw.txt data-fw.txt ruled.txt listing.txt 2>nul

echo == Running the pipeline on examples\customers in %out%
echo    Kavzuno7 1 t format.txt ^> format-fw.txt
set "step=format-fw.txt"
"%here%Kavzuno7.exe" 1 t "%example%\format.txt" > "%step%"
call :check
if errorlevel 1 goto failed
echo    Kavzuno7 2 t data.txt ^> data-fw.txt
set "step=data-fw.txt"
"%here%Kavzuno7.exe" 2 t "%example%\data.txt" > "%step%"
call :check
if errorlevel 1 goto failed
echo    Kavrile7 heading.txt format-fw.txt data-fw.txt P ^> ruled.txt
set "step=ruled.txt"
"%here%Kavrile7.exe" "%example%\heading.txt" format-fw.txt data-fw.txt P > "%step%"
call :check
if errorlevel 1 goto failed
echo    Kavzuno7 3 t ruled.txt ^> listing.txt
set "step=listing.txt"
"%here%Kavzuno7.exe" 3 t ruled.txt > "%step%"
call :check
if errorlevel 1 goto failed

echo == The listing, %out%\listing.txt (code page 932)
echo.
call :show listing.txt
echo.
popd
exit /b 0

:failed
>&2 echo demo: the step that writes %step% failed (exit status %status%); it wrote:
if exist "%step%" call :show "%step%" >&2
popd
exit /b 1

:no_folder
>&2 echo demo: cannot make or enter the folder %out%
exit /b 1

rem Sets status to the last program's exit status and errorlevel to 1 when it is not 0
rem or its output file was not made (a redirection that failed leaves the status alone).
:check
set "status=%errorlevel%"
if not "%status%"=="0" exit /b 1
if not exist "%step%" exit /b 1
exit /b 0

rem Types a file the programs wrote (code page 932) with the console switched to code page
rem 932, then puts the console's own code page back.
:show
chcp 932 >nul 2>&1
type %1
if defined console_cp chcp %console_cp% >nul 2>&1
exit /b 0
