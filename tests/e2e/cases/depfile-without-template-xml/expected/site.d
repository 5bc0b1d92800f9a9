template.xml:
