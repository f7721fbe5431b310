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
FunctionEnd

Section "Install"
  SetShellVarContext current
  !insertmacro StopRunningCopies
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
