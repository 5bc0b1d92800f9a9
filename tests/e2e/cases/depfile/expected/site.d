index.html inner.html about.html: \
 template.xml \
 page.xml \
 outside\ any\ page.html \
 head.html \
 a\ b$$\#.html \
 missing.html \
 parts.xml \
 parts/foot.html \
 no\ more.xml

template.xml:
page.xml:
outside\ any\ page.html:
head.html:
a\ b$$\#.html:
missing.html:
parts.xml:
parts/foot.html:
no\ more.xml:
