<?xml version="1.0" encoding="UTF-8"?>
<!-- Сравнение БД ВЕЛТА с БПД ЕКАСУИ: нестандартные километры по направлениям-путям; "c_" - БД ВЕЛТА, "e_" - ЕКАСУИ. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title>Результат сравнения БД ВЕЛТА с БПД ЕКАСУИ</title>
      </head>
      <body>
        <h1>Нестандартные километры</h1>
        <xsl:for-each select="result/kms/napr">
          <h2>Направление-путь <xsl:value-of select="@napr"/></h2>
          <table border="1">
            <tr><th rowspan="2">Км</th><th colspan="3">БД ВЕЛТА</th><th colspan="3">БПД ЕКАСУИ</th><th rowspan="2">Отличие</th></tr>
            <tr><th>Начало, м</th><th>Конец, м</th><th>Длина, м</th><th>Начало, м</th><th>Конец, м</th><th>Длина, м</th></tr>
            <xsl:for-each select="km">
              <tr>
                <td><xsl:value-of select="@km"/></td>
                <td><xsl:value-of select="@c_start_m"/></td><td><xsl:value-of select="@c_end_m"/></td><td><xsl:value-of select="@c_len"/></td>
                <td><xsl:value-of select="@e_start_m"/></td><td><xsl:value-of select="@e_end_m"/></td><td><xsl:value-of select="@e_len"/></td>
                <td>
                  <xsl:choose>
                    <xsl:when test="@e_start_m = ''">только в БД ВЕЛТА</xsl:when>
                    <xsl:when test="@c_start_m = ''">только в БПД ЕКАСУИ</xsl:when>
                    <xsl:otherwise>значения различаются</xsl:otherwise>
                  </xsl:choose>
                </td>
              </tr>
            </xsl:for-each>
          </table>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
