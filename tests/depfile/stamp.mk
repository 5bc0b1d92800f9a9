# The pages are made by one run of pagebuilder, which touches the stamp after it: the stamp
# stands for every page, and the pages are among its prerequisites.
site.stamp:
	pagebuilder --depfile site.d --depfile-target site.stamp --keep-unchanged
	touch site.stamp
-include site.d
