#!/bin/sh
# Wine's stand-in browser for the dialog tests: appends the address it is given to a log.
#   record-address.sh LOG ADDRESS
printf '%s\n' "$2" >>"$1"
