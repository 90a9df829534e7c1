#!/usr/bin/env bash
# Wine's 32-bit half (wine32:i386) needs Debian's i386 architecture; adding it twice is harmless.
set -euo pipefail
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
