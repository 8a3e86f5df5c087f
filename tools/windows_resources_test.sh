#!/bin/sh
# The Windows executable carries its resources: a resource section with the
# version block's texts (UTF-16; strings splits the legal notice at its ©), the
# manifest (common controls 6, paths past 260 characters, UTF-8 as the ANSI code
# page) and an icon.
# Usage: windows_resources_test.sh EXE
set -eu
exe=$1
x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.rsrc' || { echo "no resource section"; exit 1; }
wide=$(strings -el "$exe")
for text in Tarnwick Morvane 0.1.0 " 2026 Tarnwick" LegalCopyright CompanyName FileDescription \
    ProductVersion; do
  printf '%s\n' "$wide" | grep -qF "$text" || { echo "missing version text: $text"; exit 1; }
done
manifest=$(strings -n 1 "$exe" | tr -d '\n' | grep -o '<assembly .*</assembly>' || true)
[ -n "$manifest" ] || { echo "missing manifest"; exit 1; }
for text in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
    '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'; do
  printf '%s\n' "$manifest" | grep -qF "$text" || { echo "manifest lacks: $text"; exit 1; }
done
x86_64-w64-mingw32-objdump -s -j .rsrc "$exe" | grep -q 'PNG' || { echo "missing PNG icon images"; exit 1; }
echo "resources present"
