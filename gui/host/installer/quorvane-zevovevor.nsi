; The Windows installer: per user (no administrator rights), into
; %LOCALAPPDATA%\Programs\Quorvane Zevovevor, registered under
; HKEY_CURRENT_USER only, with the uninstall entry the program's verified
; uninstall checks. Built by build-installer.cmake, which passes:
;   VERSION  the program's version (x.y.z)
;   PAYLOAD  the folder whose whole content is installed (the program, its
;            libraries and resources, daemon\quorvane-daemon.exe)
;   FILES    an include file listing that content, so the uninstaller removes
;            exactly what was installed and nothing a member put beside it
;   OUTFILE  the installer to write
;   ICON     the installer's icon
;
; Command line (besides the standard /S for silent and /D=folder, last):
;   /UPDATE  an update over an installed, possibly running copy: silent; the
;            running program and every capture daemon are ended first, and the
;            program is started again once the files are in place.
;   /WAITPID=<pid>  with /UPDATE: the running program that started this
;            update and is leaving by itself. The installer waits for it to
;            end (one minute at most) instead of ending it; only when the wait
;            runs out is it ended by force, and that is logged to
;            %TEMP%\quorvane-zevovevor-update.log. Capture daemons are still
;            ended by image name (their files are replaced too).
;   /WAITSECONDS=<n>  with /WAITPID: that wait in seconds, 1 to 3600, in
;            place of the minute (the tests wait a few seconds).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Quorvane Zevovevor"
!define PUBLISHER "Quorvane"
!define PROGRAM "quorvane-zevovevor.exe"
!define DAEMON "quorvane-daemon.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An update goes where the installed copy is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Update
Var WaitPid
Var WaitSeconds

; Ends the program and every capture daemon of this user, so that their files
; can be replaced or removed (a running program's file cannot be on Windows).
!macro StopRunningCopies
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM ${PROGRAM}'
  Pop $0
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM ${DAEMON}'
  Pop $0
  ; A process ended by force lets go of its files a moment later.
  Sleep 500
!macroend

!macro StopDaemons
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM ${DAEMON}'
  Pop $0
  Sleep 500
!macroend

; Appends one line (ASCII) to the update log in the user's temporary folder.
!macro UpdateLog TEXT
  ${GetTime} "" "L" $R0 $R1 $R2 $R3 $R4 $R5 $R6
  ClearErrors
  FileOpen $R7 "$TEMP\quorvane-zevovevor-update.log" a
  ${IfNot} ${Errors}
    FileSeek $R7 0 END
    FileWrite $R7 "$R2-$R1-$R0 $R4:$R5:$R6 ${TEXT}$\r$\n"
    FileClose $R7
  ${EndIf}
!macroend

; Waits for the program that started this update (process $WaitPid) to end
; by itself: it stops capture and quits right after starting the installer.
; Only a process running this program is waited for, so a process id the
; system has already given to another program is never waited on or ended.
; After $WaitSeconds seconds (a minute unless /WAITSECONDS says otherwise)
; the program is ended by force, and that is logged.
Function WaitForUpdatedProgram
  ; SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION
  System::Call 'kernel32::OpenProcess(i 0x00101001, i 0, i $WaitPid) p.r0'
  ${If} $0 P= 0
    Return  ; already gone
  ${EndIf}
  StrCpy $2 ${NSIS_MAX_STRLEN}
  System::Call 'kernel32::QueryFullProcessImageNameW(p r0, i 0, w .r1, *i r2r2) i.r3'
  ${GetFileName} "$1" $4
  ${If} $3 = 0
  ${OrIf} $4 != "${PROGRAM}"
    System::Call 'kernel32::CloseHandle(p r0)'
    Return
  ${EndIf}
  IntOp $5 $WaitSeconds * 1000
  System::Call 'kernel32::WaitForSingleObject(p r0, i r5) i.r1'
  ${If} $1 = 0x102  ; WAIT_TIMEOUT
    System::Call 'kernel32::TerminateProcess(p r0, i 1) i.r3'
    System::Call 'kernel32::WaitForSingleObject(p r0, i 10000) i.r1'
    !insertmacro UpdateLog "the running program (process $WaitPid) did not end within $WaitSeconds s and was ended by force"
  ${EndIf}
  System::Call 'kernel32::CloseHandle(p r0)'
FunctionEnd

Function .onInit
  SetShellVarContext current
  StrCpy $Update 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/UPDATE" $1
  ${IfNot} ${Errors}
    StrCpy $Update 1
    SetSilent silent
  ${EndIf}
  StrCpy $WaitPid ""
  ClearErrors
  ${GetOptions} $0 "/WAITPID=" $1
  ${IfNot} ${Errors}
    ; A process id in decimal, nothing else.
    IntOp $2 $1 + 0
    ${If} $Update != 1
    ${OrIf} "$2" != "$1"
    ${OrIf} $2 <= 0
      SetErrorLevel 2
      Quit
    ${EndIf}
    StrCpy $WaitPid $1
  ${EndIf}
  StrCpy $WaitSeconds 60
  ClearErrors
  ${GetOptions} $0 "/WAITSECONDS=" $1
  ${IfNot} ${Errors}
    ; Seconds in decimal, for a program the update waits for.
    IntOp $2 $1 + 0
    ${If} $WaitPid == ""
    ${OrIf} "$2" != "$1"
    ${OrIf} $2 <= 0
    ${OrIf} $2 > 3600
      SetErrorLevel 2
      Quit
    ${EndIf}
    StrCpy $WaitSeconds $1
  ${EndIf}
FunctionEnd

Section "Install"
  SetShellVarContext current
  ${If} $WaitPid != ""
    Call WaitForUpdatedProgram
    !insertmacro StopDaemons
  ${Else}
    !insertmacro StopRunningCopies
  ${EndIf}
  SetOutPath "$INSTDIR"
  SetOverwrite on
  AllowSkipFiles off
  File /r "${PAYLOAD}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The uninstall entry. UninstallString is the quoted path of uninstall.exe
  ; in the install folder and nothing else: the program's verified uninstall
  ; accepts exactly that form (optionally followed by /S) and starts the
  ; uninstaller with /S itself.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}"

  ${If} $Update = 1
    Exec '"$INSTDIR\${PROGRAM}"'
  ${EndIf}
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro StopRunningCopies
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: anything a member put there stays.
  RMDir "$INSTDIR"
  ; The web engine's profile and cache of the program, in the folders the
  ; toolkit names after it: the profile (roaming application data) holds the
  ; local storage with the owner flag and the pending-update record, which a
  ; reinstall must not find. Only the engine's own part of each goes, then
  ; the folder itself when that leaves it empty.
  RMDir /r "$APPDATA\${PRODUCT}\QtWebEngine"
  RMDir "$APPDATA\${PRODUCT}"
  RMDir /r "$LOCALAPPDATA\${PRODUCT}\cache\QtWebEngine"
  RMDir "$LOCALAPPDATA\${PRODUCT}\cache"
  RMDir "$LOCALAPPDATA\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
