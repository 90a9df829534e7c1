# Writes DATA_DIR/files.txt: the name of every file in DATA_DIR, one a line, for the page to fetch.
file(GLOB names RELATIVE ${DATA_DIR} ${DATA_DIR}/*.bmp ${DATA_DIR}/*.wav)
list(SORT names)
list(JOIN names "\n" text)
file(WRITE ${DATA_DIR}/files.txt "${text}\n")
