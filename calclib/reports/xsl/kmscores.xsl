<?xml version="1.0" encoding="UTF-8"?>
<!-- Оценка километров: по таблице на каждую поездку. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="//report/title"/></title>
        <style><xsl:value-of select="//report/css"/></style>
      </head>
      <body>
        <h1><xsl:value-of select="//report/title"/></h1>
        <xsl:for-each select="//report/ride">
          <h2><xsl:value-of select="@direction"/>, путь <xsl:value-of select="@way"/>, <xsl:value-of select="@date"/></h2>
          <p><xsl:value-of select="@file"/></p>
          <table border="1">
            <tr><th>Км</th><th>Длина</th><th>II ст.</th><th>III ст.</th><th>Балл</th><th>Оценка</th><th>Скорость</th><th>Ограничение</th><th>Примечание</th></tr>
            <xsl:for-each select="km">
              <tr><td><xsl:value-of select="@km"/></td><td><xsl:value-of select="@length"/></td><td><xsl:value-of select="@degree2"/></td><td><xsl:value-of select="@degree3"/></td><td><xsl:value-of select="@penalty"/></td><td><xsl:value-of select="@mark"/></td><td><xsl:value-of select="@speeds"/></td><td><xsl:value-of select="@restriction"/></td><td><xsl:value-of select="."/></td></tr>
            </xsl:for-each>
          </table>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
