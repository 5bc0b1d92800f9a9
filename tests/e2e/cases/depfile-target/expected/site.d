stamp: \
 template.xml \
 page.xml \
 head.html \
 index.html

template.xml:
page.xml:
head.html:
index.html:
