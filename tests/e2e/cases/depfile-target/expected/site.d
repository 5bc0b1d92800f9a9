stamp: \
 template.xml \
 page.xml \
 head.html \
 index.html \
 about.html

template.xml:
page.xml:
head.html:
index.html:
about.html:
