# The one list of test programs that the Windows build does not run under Wine:
# "name|reason" entries. A reason names what Wine lacks; everything else runs.
set(TARNWICK_WINE_EXCEPTIONS
)
