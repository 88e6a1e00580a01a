<?xml version="1.0" encoding="UTF-8"?>
<!-- Ведомость кривых: по таблице на каждую поездку. -->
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
            <tr><th>№</th><th>Сторона</th><th>Начало, км</th><th>м</th><th>Конец, км</th><th>м</th><th>Длина, м</th><th>Радиус, м</th><th>Возвышение, мм</th><th>Износ, мм</th></tr>
            <xsl:for-each select="curve">
              <tr><td><xsl:value-of select="@number"/></td><td><xsl:value-of select="@side"/></td><td><xsl:value-of select="@start_km"/></td><td><xsl:value-of select="@start_m"/></td><td><xsl:value-of select="@end_km"/></td><td><xsl:value-of select="@end_m"/></td><td><xsl:value-of select="@length"/></td><td><xsl:value-of select="@radius"/></td><td><xsl:value-of select="@level"/></td><td><xsl:value-of select="@wear"/></td></tr>
            </xsl:for-each>
          </table>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
