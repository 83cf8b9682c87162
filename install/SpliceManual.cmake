# cmake -DPAGE=... -DOPERATIONS=... -DOUTPUT=... -P SpliceManual.cmake
# Writes PAGE with its marker line replaced by the contents of OPERATIONS.
file(READ ${PAGE} page)
file(READ ${OPERATIONS} operations)
set(marker ".\\\" The operations with positional numbers, from the table of effects.\n")
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no marker line for the operations")
endif()
string(REPLACE "${marker}" "${operations}" page "${page}")
file(WRITE ${OUTPUT}.tmp "${page}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
