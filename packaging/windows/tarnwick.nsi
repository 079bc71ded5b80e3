; The setup program of the Windows client, built by scripts/windows-package:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DBUILD_NUMBER=1 -DSOURCE=<deployment folder>
;            -DOUTFILE=<setup.exe> -DICON=<logo.ico> tarnwick.nsi
;
; Installs for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Tarnwick, so that the "scripts" folder beside the executable stays
; writable. Besides its own /S it takes the switches the client's self-update passes:
;   /VERYSILENT           no window at all
;   /NORESTART            never restart the computer (this setup never does)
;   /CLOSEAPPLICATIONS    ask a running client to quit and wait for it; when it does not end in
;                         time, stop without touching the installation
;   /RESTARTAPPLICATIONS  start the client again after a successful installation
; A failed installation leaves the previous one working: the new files are unpacked into a
; staging folder first, the old ones are moved aside and brought back if the swap fails.
; Each run appends its command line and outcome to %TEMP%\tarnwick-setup.log.

; A 64-bit setup program, as the client it installs (and Windows without 32-bit support runs it).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "塔恩维克"
!define PUBLISHER "Tarnwick"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
; How long the running client has to quit (it answers within seconds when it is alive).
!define CLOSE_TIMEOUT_MS 20000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tarnwick"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.${BUILD_NUMBER}"
VIFileVersion "${VERSION}.${BUILD_NUMBER}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}.${BUILD_NUMBER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tarnwick.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动 ${PRODUCT}"
!define MUI_UNCOMPONENTSPAGE_TEXT_TOP "卸载 ${PRODUCT}。已下载的辅助和个人设置默认保留。"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Var CloseApps
Var RestartApps
Var Log

; ---------------------------------------------------------------------------------------------
; The log in the temporary folder.
!macro LogLine text
  FileWrite $Log "${text}$\r$\n"
!macroend

Function OpenLog
  FileOpen $Log "$TEMP\tarnwick-setup.log" a
  FileSeek $Log 0 END
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  ${GetParameters} $7
  FileWrite $Log "$2-$1-$0 $4:$5:$6 setup ${VERSION} args: $7$\r$\n"
FunctionEnd

; Stops with an exit code, the installation as it was.
!macro Fail code text
  !insertmacro LogLine "failed: ${text}"
  FileClose $Log
  ${IfNot} ${Silent}
    MessageBox MB_ICONSTOP|MB_OK "${text}"
  ${EndIf}
  SetErrorLevel ${code}
  Quit
!macroend

; ---------------------------------------------------------------------------------------------
Function .onInit
  StrCpy $CloseApps 0
  StrCpy $RestartApps 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/VERYSILENT" $R1
  ${IfNot} ${Errors}
    SetSilent silent
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CLOSEAPPLICATIONS" $R1
  ${IfNot} ${Errors}
    StrCpy $CloseApps 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/RESTARTAPPLICATIONS" $R1
  ${IfNot} ${Errors}
    StrCpy $RestartApps 1
  ${EndIf}
  Call OpenLog
FunctionEnd

; Asks a running client to quit, through the installed client itself: "--quit-running" reaches
; the running one over its own channel and waits until it has ended (exit code 0), or says that
; it could not (non-zero). Nothing installed yet: nothing can run.
Function CloseRunningClient
  IfFileExists "$INSTDIR\tarnwick.exe" 0 done
  ExecWait '"$INSTDIR\tarnwick.exe" --quit-running ${CLOSE_TIMEOUT_MS}' $0
  ${If} $0 != 0
    !insertmacro Fail 3 "${PRODUCT} 仍在运行，无法关闭。请先退出 ${PRODUCT} 再安装。"
  ${EndIf}
  done:
FunctionEnd

; Moves every top-level entry of $R8 into $R9 (both full paths); sets $R7 to 1 on a failure.
Function MoveEntries
  StrCpy $R7 0
  FindFirst $R5 $R6 "$R8\*.*"
  ${DoWhile} $R6 != ""
    ${If} $R6 != "."
    ${AndIf} $R6 != ".."
      ClearErrors
      Rename "$R8\$R6" "$R9\$R6"
      ${If} ${Errors}
        StrCpy $R7 1
      ${EndIf}
    ${EndIf}
    FindNext $R5 $R6
  ${Loop}
  FindClose $R5
FunctionEnd

; The entries of an installation that belong to the setup (the rest, such as "scripts", is the
; user's and stays where it is).
!macro MoveOwnEntries from to
  CreateDirectory "${to}"
  !insertmacro MoveIfThere "${from}" "${to}" "tarnwick.exe"
  !insertmacro MoveIfThere "${from}" "${to}" "uninstall.exe"
  !insertmacro MoveIfThere "${from}" "${to}" "assets"
  !insertmacro MoveIfThere "${from}" "${to}" "platforms"
  !insertmacro MoveIfThere "${from}" "${to}" "styles"
  !insertmacro MoveIfThere "${from}" "${to}" "imageformats"
  !insertmacro MoveIfThere "${from}" "${to}" "iconengines"
  !insertmacro MoveIfThere "${from}" "${to}" "tls"
  !insertmacro MoveIfThere "${from}" "${to}" "translations"
  FindFirst $R5 $R6 "${from}\*.dll"
  ${DoWhile} $R6 != ""
    ClearErrors
    Rename "${from}\$R6" "${to}\$R6"
    ${If} ${Errors}
      StrCpy $R7 1
    ${EndIf}
    FindNext $R5 $R6
  ${Loop}
  FindClose $R5
!macroend
!macro MoveIfThere from to name
  ${If} ${FileExists} "${from}\${name}"
    ClearErrors
    Rename "${from}\${name}" "${to}\${name}"
    ${If} ${Errors}
      StrCpy $R7 1
    ${EndIf}
  ${EndIf}
!macroend

Section "${PRODUCT}" SecMain
  SectionIn RO
  ${If} $CloseApps == 1
    Call CloseRunningClient
  ${ElseIf} ${FileExists} "$INSTDIR\tarnwick.exe"
    ; Started by hand: the running client is asked to quit too, after the user agreed.
    ${IfNot} ${Silent}
      MessageBox MB_ICONQUESTION|MB_OKCANCEL "安装前需要退出正在运行的 ${PRODUCT}。" IDOK +2
      Quit
    ${EndIf}
    Call CloseRunningClient
  ${EndIf}

  ; 1. Everything unpacked beside the installation; a failure leaves the old one untouched.
  RMDir /r "$INSTDIR\.setup-new"
  RMDir /r "$INSTDIR\.setup-old"
  CreateDirectory "$INSTDIR"
  ClearErrors
  SetOutPath "$INSTDIR\.setup-new"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\.setup-new\uninstall.exe"
  ${If} ${Errors}
    SetOutPath "$TEMP"
    RMDir /r "$INSTDIR\.setup-new"
    !insertmacro Fail 4 "无法写入安装目录 $INSTDIR，安装未完成，原有版本保持不变。"
  ${EndIf}
  SetOutPath "$TEMP"

  ; 2. The old files aside, the new ones in; the old ones come back when any step fails (a
  ;    file still in use after the client ended, for example).
  StrCpy $R7 0
  StrCpy $R4 0
  ${Do}
    StrCpy $R7 0
    !insertmacro MoveOwnEntries "$INSTDIR" "$INSTDIR\.setup-old"
    ${If} $R7 == 0
      ${Break}
    ${EndIf}
    ; Put back what moved and try again a little later, for a few seconds.
    StrCpy $R8 "$INSTDIR\.setup-old"
    StrCpy $R9 "$INSTDIR"
    Call MoveEntries
    IntOp $R4 $R4 + 1
    ${If} $R4 >= 10
      RMDir /r "$INSTDIR\.setup-new"
      RMDir "$INSTDIR\.setup-old"
      !insertmacro Fail 5 "${PRODUCT} 的文件正在被使用，安装未完成，原有版本保持不变。"
    ${EndIf}
    Sleep 500
  ${Loop}
  StrCpy $R8 "$INSTDIR\.setup-new"
  StrCpy $R9 "$INSTDIR"
  Call MoveEntries
  ${If} $R7 != 0
    ; Back to the old version.
    !insertmacro MoveOwnEntries "$INSTDIR" "$INSTDIR\.setup-new"
    StrCpy $R8 "$INSTDIR\.setup-old"
    StrCpy $R9 "$INSTDIR"
    Call MoveEntries
    RMDir /r "$INSTDIR\.setup-new"
    RMDir /r "$INSTDIR\.setup-old"
    !insertmacro Fail 6 "无法替换 ${PRODUCT} 的文件，安装未完成，原有版本保持不变。"
  ${EndIf}
  RMDir "$INSTDIR\.setup-new"
  RMDir /r "$INSTDIR\.setup-old"

  ; 3. The shortcut and the entry in the list of installed programs.
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tarnwick.exe" "" "$INSTDIR\tarnwick.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size of what the setup installed (the user's assistants are not counted), in KiB.
  StrCpy $R3 0
  ${GetSize} "$INSTDIR" "/M=*.dll /S=0K /G=0" $0 $1 $2
  IntOp $R3 $R3 + $0
  ${GetSize} "$INSTDIR" "/M=*.exe /S=0K /G=0" $0 $1 $2
  IntOp $R3 $R3 + $0
  ${GetSize} "$INSTDIR\platforms" "/S=0K" $0 $1 $2
  IntOp $R3 $R3 + $0
  ${GetSize} "$INSTDIR\styles" "/S=0K" $0 $1 $2
  IntOp $R3 $R3 + $0
  ${GetSize} "$INSTDIR\imageformats" "/S=0K" $0 $1 $2
  IntOp $R3 $R3 + $0
  ${GetSize} "$INSTDIR\iconengines" "/S=0K" $0 $1 $2
  IntOp $R3 $R3 + $0
  ${GetSize} "$INSTDIR\tls" "/S=0K" $0 $1 $2
  IntOp $R3 $R3 + $0
  ${GetSize} "$INSTDIR\assets" "/S=0K" $0 $1 $2
  IntOp $R3 $R3 + $0
  ${GetSize} "$INSTDIR\translations" "/S=0K" $0 $1 $2
  IntOp $R3 $R3 + $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R3

  !insertmacro LogLine "installed ${VERSION} into $INSTDIR"
  ${If} $RestartApps == 1
    Exec '"$INSTDIR\tarnwick.exe"'
    !insertmacro LogLine "started $INSTDIR\tarnwick.exe"
  ${EndIf}
  FileClose $Log
SectionEnd

; ---------------------------------------------------------------------------------------------
Function un.onInit
  FileOpen $Log "$TEMP\tarnwick-setup.log" a
  FileSeek $Log 0 END
  FileWrite $Log "uninstall ${VERSION} from $INSTDIR$\r$\n"
FunctionEnd

Section "un.${PRODUCT}" UnSecMain
  SectionIn RO
  ${If} ${FileExists} "$INSTDIR\tarnwick.exe"
    ExecWait '"$INSTDIR\tarnwick.exe" --quit-running ${CLOSE_TIMEOUT_MS}' $0
    ${If} $0 != 0
      !insertmacro Fail 3 "${PRODUCT} 仍在运行，无法关闭。请先退出 ${PRODUCT} 再卸载。"
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\tarnwick.exe"
  Delete "$INSTDIR\*.dll"
  RMDir /r "$INSTDIR\assets"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\iconengines"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\translations"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked, and so never in a silent uninstallation.
Section /o "un.删除已下载的辅助和个人设置" UnSecUserData
  RMDir /r "$INSTDIR\scripts"
  RMDir /r "$LOCALAPPDATA\Tarnwick"
  !insertmacro LogLine "removed the downloaded assistants and the preferences"
SectionEnd

Section "-un.finish"
  Delete "$INSTDIR\uninstall.exe"
  ; Gone only when nothing of the user's is left in it.
  RMDir "$INSTDIR"
  !insertmacro LogLine "uninstalled"
  FileClose $Log
SectionEnd
