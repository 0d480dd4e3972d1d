#!/usr/bin/env bash
# Installs the Debian packages that only the tests use, once: wmf2svg
# (libwmf-bin, with the fonts it draws with) opens every report page file as
# a reader of its own.
exec "$(dirname "$0")/install-deps.sh" libwmf-bin fonts-urw-base35
