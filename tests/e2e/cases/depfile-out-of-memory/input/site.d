old.html: \
 old.xml

old.xml:
