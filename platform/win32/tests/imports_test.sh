#!/usr/bin/env bash
# Checks that a Windows program imports only libraries that come with Windows itself, and none
# of the functions Windows added after Vista, which the program may call only where it finds
# them as it runs:
#   imports_test.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1 program=$2
system='^(kernel32|user32|gdi32|comctl32|msvcrt|advapi32|shell32|ole32)\.dll$'
# Those of Windows 7, 8 and 10 that a program like this one, or its C++ runtime, may reach for:
# the densities of monitors above all, then threads, time, files and libraries.
newer='^(GetDpiForWindow|GetDpiForSystem|GetDpiForMonitor|AdjustWindowRectExForDpi'
newer+='|GetSystemMetricsForDpi|SystemParametersInfoForDpi|EnableNonClientDpiScaling'
newer+='|SetProcessDpiAwareness|SetProcessDpiAwarenessContext|SetThreadDpiAwarenessContext'
newer+='|GetThreadDpiAwarenessContext|GetWindowDpiAwarenessContext|AreDpiAwarenessContextsEqual'
newer+='|GetAwarenessFromDpiAwarenessContext|LogicalToPhysicalPointForPerMonitorDPI'
newer+='|PhysicalToLogicalPointForPerMonitorDPI|GetSystemTimePreciseAsFileTime'
newer+='|GetCurrentThreadStackLimits|SetThreadDescription|GetThreadDescription|WaitOnAddress'
newer+='|WakeByAddressSingle|WakeByAddressAll|InitializeSynchronizationBarrier'
newer+='|EnterSynchronizationBarrier|TryAcquireSRWLockExclusive|TryAcquireSRWLockShared'
newer+='|GetActiveProcessorCount|GetLogicalProcessorInformationEx|QueryUnbiasedInterruptTime'
newer+='|CreateFile2|CopyFile2|SetDefaultDllDirectories|AddDllDirectory|RemoveDllDirectory'
newer+='|ChangeWindowMessageFilterEx|GetPointerType|RegisterTouchWindow)$'
table=$("$objdump" -p "$program")
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$table")
[ -n "$imports" ] || { echo "FAILED: no imports read from $program"; exit 1; }
status=0
while IFS= read -r dll; do
    if ! grep -qiE "$system" <<<"$dll"; then
        echo "FAILED: $program needs $dll, which does not come with Windows"
        status=1
    fi
done <<<"$imports"
# Each imported function is a line of its hint and its name, under its library's name.
functions=$(sed -n '/^[[:space:]]*DLL Name: /,/^$/s/^[[:space:]]*[0-9a-f]\{1,\}[[:space:]]\{1,\}[0-9]\{1,\}[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_]*\)$/\1/p' <<<"$table")
[ -n "$functions" ] || { echo "FAILED: no imported functions read from $program"; exit 1; }
while IFS= read -r function; do
    if grep -qE "$newer" <<<"$function"; then
        echo "FAILED: $program imports $function, which Vista lacks: find it as the program runs"
        status=1
    fi
done <<<"$functions"
[ "$status" -eq 0 ] &&
    echo "imports only: $(tr '\n' ' ' <<<"$imports")($(wc -l <<<"$functions") functions, none newer than Vista)"
exit "$status"
