a.html: \
 template.xml \
 page.xml

template.xml:
page.xml:
