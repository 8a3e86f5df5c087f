#!/bin/sh
# The Windows executable carries its resources: a resource section with the
# version block's texts (UTF-16; strings splits the legal notice at its ©), the common-controls manifest and an icon.
# Usage: windows_resources_test.sh EXE
set -eu
exe=$1
x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.rsrc' || { echo "no resource section"; exit 1; }
wide=$(strings -el "$exe")
for text in Tarnwick Morvane 0.1.0 " 2026 Tarnwick" LegalCopyright CompanyName FileDescription \
    ProductVersion; do
  printf '%s\n' "$wide" | grep -qF "$text" || { echo "missing version text: $text"; exit 1; }
done
strings "$exe" | grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' ||
  { echo "missing manifest"; exit 1; }
x86_64-w64-mingw32-objdump -s -j .rsrc "$exe" | grep -q 'PNG' || { echo "missing PNG icon images"; exit 1; }
echo "resources present"
