index.html: \
 template.xml \
 page.xml \
 head.html

template.xml:
page.xml:
head.html:
