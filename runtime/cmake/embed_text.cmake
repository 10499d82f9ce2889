# Writes INPUT as a C++ string constant rt::detail::<SYMBOL> into OUTPUT.
file(READ ${INPUT} text)
set(delim "rt_embed_")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}\n#include <string_view>\nnamespace rt::detail {\nextern const std::string_view ${SYMBOL};\nconst std::string_view ${SYMBOL} = R\"${delim}(${text})${delim}\";\n}\n")
